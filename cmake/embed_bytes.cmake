# Files that travel inside a program as a C++ array of their bytes.
#
# Included, it defines
#   seo_embed_bytes(SOURCES_VAR FILE input SYMBOL name HEADER header)
# which writes, at build time, a source file defining `seo::name` (and `seo::nameSize`) under the
# declarations of `header`, and appends that file to the list SOURCES_VAR.
# Run as a script (cmake -DINPUT=... -DOUTPUT=... -DSYMBOL=... -DHEADER=... -P embed_bytes.cmake),
# it writes that source file: the function's build step.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${INPUT}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){20})" "\\1\n" bytes "${bytes}")
  get_filename_component(name "${INPUT}" NAME)
  file(WRITE "${OUTPUT}.tmp"
    "// Generated from ${name} by the build; do not edit.\n"
    "#include \"${HEADER}\"\n\n"
    "namespace seo {\n\n"
    "const unsigned char ${SYMBOL}[] = {\n${bytes}\n};\n"
    "const std::size_t ${SYMBOL}Size = ${size};\n\n"
    "}  // namespace seo\n")
  file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
  return()
endif()

function(seo_embed_bytes sources_var)
  cmake_parse_arguments(PARSE_ARGV 1 embed "" "FILE;SYMBOL;HEADER" "")
  if(NOT embed_FILE OR NOT embed_SYMBOL OR NOT embed_HEADER OR embed_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "seo_embed_bytes(SOURCES_VAR FILE input SYMBOL name HEADER header)")
  endif()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${embed_SYMBOL}.cpp)
  get_filename_component(name "${embed_FILE}" NAME)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${embed_FILE} -DOUTPUT=${output}
            -DSYMBOL=${embed_SYMBOL} -DHEADER=${embed_HEADER} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    DEPENDS ${embed_FILE} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Embedding ${name} as ${embed_SYMBOL}"
    VERBATIM)
  set(${sources_var} ${${sources_var}} ${output} PARENT_SCOPE)
endfunction()
