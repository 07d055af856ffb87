# Installation under the prefix and the Debian package.
include(GNUInstallDirs)

if(SEO_BUILD_APP)
  install(TARGETS seo-rewriter RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Where the program looks for it (src/app/CMakeLists.txt).
  install(TARGETS seo_links_view LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/seo-rewriter)
endif()
# The console program, with its manual page.
install(TARGETS seo-rewriter-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
get_target_property(seo_cli_manual_page seo-rewriter-cli SEO_MANUAL_PAGE)
install(FILES ${seo_cli_manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Programs look for the answer helper beside themselves.
install(TARGETS seo-answer-eval RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(SEO_BUILD_TOOLS)
  install(TARGETS content-service RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/assets/seo-rewriter.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/seo-rewriter-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME seo-rewriter.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/seo-rewriter.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME seo-rewriter)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "seo-rewriter maintainers <maintainers@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client of an article-rewriting service")
set(CPACK_PACKAGE_DESCRIPTION
    "Rewrites pasted articles and batches of text files through the content service, with its originality report, in a window or from the command line (seo-rewriter-cli). Includes content-service, a local stand-in of the service for demonstrations.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Runtime libraries come from the binaries themselves (the answer helper's libseccomp2 among
# them); it is named as well, since the helper cannot confine itself without it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The toolkit's dialogs speak Chinese through its translations, which no binary links against.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, libseccomp2")
set(CPACK_STRIP_FILES ON)
include(CPack)
