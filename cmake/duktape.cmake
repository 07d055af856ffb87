# The script engine, compiled from the source its Debian package installs, because its
# execution-time check and native-stack check are compile-time options.
#   seo_duktape_sources(DIR)  copies duktape.c and duktape.h into DIR and writes beside them the
#                             engine's configuration with those checks switched on
set(SEO_DUKTAPE_SOURCE_DIR "/usr/share/duktape" CACHE PATH "Folder holding duktape.c, duktape.h and duk_config.h")

# Each option is switched on by replacing its line; a missing line means another release of the
# engine, and the build stops rather than run without its limits.
function(seo_duk_switch_on from to)
  string(FIND "${duk_config}" "${from}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "duk_config.h has no line '${from}'")
  endif()
  string(REPLACE "${from}\n" "${to}" replaced "${duk_config}")
  set(duk_config "${replaced}" PARENT_SCOPE)
endfunction()

function(seo_duktape_sources dir)
  foreach(duk_file duktape.c duktape.h duk_config.h)
    if(NOT EXISTS ${SEO_DUKTAPE_SOURCE_DIR}/${duk_file})
      message(FATAL_ERROR "${SEO_DUKTAPE_SOURCE_DIR}/${duk_file} is missing: install duktape-dev")
    endif()
  endforeach()
  # duktape.c includes "duktape.h", which includes "duk_config.h" from its own folder, so all
  # three live side by side.
  configure_file(${SEO_DUKTAPE_SOURCE_DIR}/duktape.c ${dir}/duktape.c COPYONLY)
  configure_file(${SEO_DUKTAPE_SOURCE_DIR}/duktape.h ${dir}/duktape.h COPYONLY)

  file(READ ${SEO_DUKTAPE_SOURCE_DIR}/duk_config.h duk_config)
  set(hooks_begin "#if defined(__cplusplus)\nextern \"C\" {\n#endif\n")
  set(hooks_end "#if defined(__cplusplus)\n}\n#endif\n")
  seo_duk_switch_on("#undef DUK_USE_INTERRUPT_COUNTER" "#define DUK_USE_INTERRUPT_COUNTER\n")
  seo_duk_switch_on("#undef DUK_USE_EXEC_TIMEOUT_CHECK"
    "${hooks_begin}duk_bool_t seo_duk_exec_timeout_check(void *udata);\n${hooks_end}#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) seo_duk_exec_timeout_check((udata))\n")
  seo_duk_switch_on("#undef DUK_USE_NATIVE_STACK_CHECK"
    "${hooks_begin}duk_bool_t seo_duk_native_check(void);\n${hooks_end}#define DUK_USE_NATIVE_STACK_CHECK() seo_duk_native_check()\n")
  # The compiler recurses on the native stack without the native check, with large frames for
  # each nested function; its depth limit is lowered to the JSON decoder's, so that answers of
  # any nesting stay within the thread stacks documented in script_engine.h.
  seo_duk_switch_on("#define DUK_USE_COMPILER_RECLIMIT 2500" "#define DUK_USE_COMPILER_RECLIMIT 1000\n")
  if(WIN32)
    # The C runtime's longjmp unwinds the stack the Windows way, and under Wine that unwinding
    # stops with a fault inside the engine's frames; GCC's own pair only restores registers, as
    # _longjmp does on Linux.
    seo_duk_switch_on("#define DUK_SETJMP(jb)        setjmp((jb))"
      "#define DUK_SETJMP(jb)        __builtin_setjmp((void *) (jb))\n")
    seo_duk_switch_on("#define DUK_LONGJMP(jb)       longjmp((jb), 1)"
      "#define DUK_LONGJMP(jb)       __builtin_longjmp((void *) (jb), 1)\n")
  endif()
  # Written through a copy so an unchanged header does not rebuild the engine.
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/duk_config.h.new "${duk_config}")
  configure_file(${CMAKE_CURRENT_BINARY_DIR}/duk_config.h.new ${dir}/duk_config.h COPYONLY)
endfunction()
