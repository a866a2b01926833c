# Installing: the program and its helpers, the desktop entry, the icons in the hicolor theme
# and the AppStream metainfo. `cpack` packs the same tree as the release archive, with the
# per-user installer at its top.
include(GNUInstallDirs)

install(TARGETS ardel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})  # ardel-core: src/core
foreach(helper ardel-read-text)
  if(TARGET ${helper})
    install(TARGETS ${helper} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

set(packaging ${CMAKE_SOURCE_DIR}/packaging/linux)
install(FILES ${packaging}/app.ardel.study.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/app.ardel.study.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(icon IN ITEMS "32x32:32x32" "128x128:128x128" "256x256:128x128@2x")
  string(REPLACE ":" ";" parts ${icon})
  list(GET parts 0 size)
  list(GET parts 1 source)
  install(FILES ${CMAKE_SOURCE_DIR}/icons/${source}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
          RENAME app.ardel.study.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE OPTIONAL DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ardel)

# The release archive: ardel-<version>-linux-x86_64.tar.gz with VERSION and install-user.sh.
file(WRITE ${CMAKE_BINARY_DIR}/VERSION "${PROJECT_VERSION}\n")
install(FILES ${CMAKE_BINARY_DIR}/VERSION DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
install(PROGRAMS ${packaging}/install-user.sh DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME ardel)
set(CPACK_PACKAGE_FILE_NAME ardel-${PROJECT_VERSION}-linux-x86_64)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_COMPONENTS_ALL Unspecified archive)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
