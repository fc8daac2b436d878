# Desktop integration and the Debian package.
#
# `cmake --install` lays the launcher entry, the icon and the AppStream metainfo beside the
# programs (the programs' own install rules sit with their targets); `cpack -G DEB` in the build
# folder wraps the same tree into tramelia_<version>_<arch>.deb.

set(TRAMELIA_APP_ID app.tramelia.Tramelia)
set(trameliaPackaging ${CMAKE_SOURCE_DIR}/packaging)

install(FILES ${trameliaPackaging}/tramelia.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT desktop)
install(FILES ${trameliaPackaging}/hicolor/scalable/apps/tramelia.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT desktop)
# The chart file's MIME type; Debian's shared-mime-info trigger rebuilds the database on install.
install(FILES ${trameliaPackaging}/tramelia.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        COMPONENT desktop)
install(FILES ${trameliaPackaging}/${TRAMELIA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT desktop)

set(CPACK_PACKAGE_NAME tramelia)
set(CPACK_PACKAGE_VENDOR "Tramelia developers")
set(CPACK_PACKAGE_CONTACT "Tramelia developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turns photos into cross-stitch charts in DMC thread colours")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tramelia opens a PNG or JPEG photo and shows it beside a counted cross-stitch chart: one\n"
    "square per stitch in one of 40 DMC thread colours, heavier lines every ten stitches, and\n"
    "the list of threads used. The width in stitches and the number of colours are chosen with\n"
    "sliders, and the chart is saved as a printable JPEG with a counting grid sized for A4 or\n"
    "A3 paper at 300 DPI. The window speaks English and Portuguese.\n"
    "\n"
    "The package also holds tramelia-chart, the same chart engine on the command line.")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_PACKAGE_NAME tramelia)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tramelia developers")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The run-time libraries (GTK 3, WebKitGTK 4.1, libjpeg-turbo, libpng, the C++ library) are read
# off the programs by dpkg-shlibdeps, so the list follows whatever the build really links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The PDF pattern embeds DejaVu Sans, found through fontconfig at run time: no library names it.
# libxml2 reads and writes the chart file; named too, so the package says so even where the
# programs are linked statically against the engine.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libxml2")
# The About panel hands web addresses to the desktop's opener; the page's labels carry emoji.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-noto-color-emoji, shared-mime-info")

include(CPack)
