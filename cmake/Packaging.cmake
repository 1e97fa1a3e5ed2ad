# Installation in the freedesktop places and the Debian package (cpack -G DEB).
# Only the program is installed; the stand-in server and the test tools stay in the build tree.
include(GNUInstallDirs)

install(TARGETS varnio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/varnio.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/org.varnio.Varnio.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/resources/skin/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME varnio.svg)
install(FILES ${CMAKE_SOURCE_DIR}/resources/skin/icon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME varnio.png)

set(CPACK_PACKAGE_NAME varnio)
set(CPACK_PACKAGE_VENDOR "Varnio")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop player for online courses")
set(CPACK_PACKAGE_DESCRIPTION
    "Varnio keeps a library of online courses: it streams their media into local cache files \
while it plays, downloads media ahead of time in a nightly window, runs timed exams and \
remembers where the learner stopped.")
set(CPACK_PACKAGE_CONTACT "Varnio developers <dev@varnio.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from shlibdeps; the Qt plug-ins are loaded at run time, so they are named:
# the SQLite driver, the audio back ends and the SVG icon engine.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt5sql5-sqlite, libqt5multimedia5-plugins, libqt5svg5")
set(CPACK_STRIP_FILES ON)
include(CPack)
