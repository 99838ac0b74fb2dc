# Installation under a prefix (<prefix>/bin/ykyf, its shipped files in <prefix>/share/ykyf, where the program looks
# for them), and the Debian package made of it by `make package`.
include(GNUInstallDirs)
set(YKYF_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/ykyf)
install(TARGETS ykyf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${REPORT_TEMPLATES} DESTINATION ${YKYF_SHARE_DIR}/RepMod)
install(FILES ${CMAKE_SOURCE_DIR}/assets/defGround.jpg "${YKYF_MANUAL}" "${YKYF_MANUAL_PDF}"
        DESTINATION ${YKYF_SHARE_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/ykyf.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/ykyf.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# the package's own papers: its copyright and its changelog, compressed as Debian keeps them
set(YKYF_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${YKYF_CHANGELOG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND sh -c "gzip -9nc '${CMAKE_SOURCE_DIR}/packaging/changelog' > '${YKYF_CHANGELOG}'"
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
    VERBATIM)
add_custom_target(package_papers ALL DEPENDS ${YKYF_CHANGELOG})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${YKYF_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# the package is made from what the build already holds: installing builds nothing
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ykyf)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ykyf")
# the address bug reports and questions reach; a hospital's own build may name its IT department instead
set(YKYF_PACKAGE_MAINTAINER "ykyf maintainers <maintainers@users.noreply.c-seed-150b6aee.example>"
    CACHE STRING "The package's Maintainer field")
set(CPACK_PACKAGE_CONTACT "${YKYF_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drug stock of a hospital warehouse and its pharmacies")
# the long description; CPack puts the summary above it as the synopsis, a blank line marks a new paragraph
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "药库药房管理系统 keeps the drug stock of a hospital or clinic: the drug
warehouse that buys from suppliers and the pharmacies that receive from it.
Drug catalogue with pinyin and wubi input codes, stock-in and stock-out
documents by batch, price adjustment, stock views, document queries and
statistics, printed reports with a report designer, spreadsheet export,
operators with permissions, backup and restore.

By default the data lives in one SQLite file in each user's data folder.
Several workstations can share one PostgreSQL server instead (Sys.ini,
[Database]): one role owns the tables and makes or upgrades them, a daily
role of the workstations only reads and writes them; an existing file is
moved onto the server with ykyf --migrate-to-server; backup and restore then
use the server's pg_dump and pg_restore. Beware: 03-数据初始 on a server
empties the data of every workstation.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES TRUE)
# the shared libraries the executable links (Qt, SQLite, the C++ runtime) are found by dpkg-shlibdeps; what it
# loads at run time is named here: the SQLite driver, the platform plugins, the fonts its windows and reports use
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins, fonts-noto-cjk, fonts-dejavu-core")
# server mode works after a plain install: the server's driver and its client programs (backup, restore)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, libqt6sql6-psql, postgresql-client")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libreoffice-writer | abiword")
include(CPack)

add_test(NAME tst_Package COMMAND bash ${CMAKE_SOURCE_DIR}/tests/packaging/tst_Package.sh ${CMAKE_BINARY_DIR})
set_tests_properties(tst_Package PROPERTIES TIMEOUT 300)
