# The Windows program's icon, drawn from the project's SVG at build time:
#   seo_windows_icon(OUTPUT_ICO)
# Every size the shell asks for is drawn from the vector image rather than scaled from another
# bitmap, so each stays crisp; the 256-pixel image is kept as PNG, the small ones as bitmaps, as
# Windows expects them.
function(seo_windows_icon output)
  find_program(SEO_RSVG_CONVERT rsvg-convert REQUIRED)
  find_program(SEO_ICOTOOL icotool REQUIRED)
  set(svg ${PROJECT_SOURCE_DIR}/assets/icons/seo-rewriter.svg)
  get_filename_component(folder ${output} DIRECTORY)
  set(commands)
  set(small)
  foreach(size 16 24 32 48 256)
    set(png ${folder}/seo-rewriter-icon-${size}.png)
    list(APPEND commands COMMAND ${SEO_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg})
    if(size EQUAL 256)
      set(large ${png})
    else()
      list(APPEND small ${png})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${output}
    ${commands}
    COMMAND ${SEO_ICOTOOL} -c -o ${output} ${small} --raw=${large}
    DEPENDS ${svg}
    COMMENT "Drawing the Windows icon"
    VERBATIM)
endfunction()
