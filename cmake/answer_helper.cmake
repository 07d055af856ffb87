# Every program of the build tree gets the answer helper beside itself, where the installed
# program finds it too.
function(seo_collect_programs directory out)
  set(programs ${${out}})
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    # Generators of source files run before the libraries exist, so they cannot wait for it.
    if(type STREQUAL "EXECUTABLE" AND NOT target MATCHES "^seo-answer-eval" AND NOT target MATCHES "^generate_")
      list(APPEND programs ${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    seo_collect_programs(${subdirectory} programs)
  endforeach()
  set(${out} ${programs} PARENT_SCOPE)
endfunction()

function(seo_answer_helper_beside_programs directory)
  set(programs)
  seo_collect_programs(${directory} programs)
  set(copies)
  foreach(program IN LISTS programs)
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${program}>
         COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:seo-answer-eval>
         $<TARGET_FILE_DIR:${program}>/$<TARGET_FILE_NAME:seo-answer-eval>)
  endforeach()
  add_custom_target(seo_answer_helper_copies ${copies} DEPENDS seo-answer-eval VERBATIM)
  foreach(program IN LISTS programs)
    add_dependencies(${program} seo_answer_helper_copies)
  endforeach()
endfunction()
