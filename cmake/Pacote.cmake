# The Debian package (scripts/pacote): the program under /usr/lib, the commands that deploy it
# into a suite folder and start it, the systemd user unit, the desktop entry and icon, the manual
# pages and the AppStream metainfo.
include(GNUInstallDirs)
set(MIRAX_DEB ${PROJECT_SOURCE_DIR}/dist/deb)

install(TARGETS MIRAX_DIDUVU RUNTIME DESTINATION lib/mirax-diduvu)
install(PROGRAMS ${MIRAX_DEB}/mirax-diduvu ${MIRAX_DEB}/mirax-diduvu-implantar
  DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${MIRAX_DEB}/implantacao.ini.modelo DESTINATION share/mirax-diduvu)
install(FILES ${PROJECT_SOURCE_DIR}/dist/systemd/mirax-diduvu@.service
  DESTINATION lib/systemd/user)
install(FILES ${MIRAX_DEB}/mirax-diduvu.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icone.svg
  DESTINATION share/icons/hicolor/scalable/apps RENAME mirax-diduvu.svg)
install(FILES ${MIRAX_DEB}/br.com.quorvante.MiraxDiduvu.metainfo.xml DESTINATION share/metainfo)
install(FILES ${MIRAX_DEB}/copyright DESTINATION share/doc/mirax-diduvu)

# Debian wants manual pages and the changelog compressed, reproducibly (no name, no time).
find_program(GZIP gzip REQUIRED)
set(MIRAX_COMPRIMIDOS)
foreach(origem mirax-diduvu.1 mirax-diduvu-implantar.1 changelog)
  set(destino ${CMAKE_BINARY_DIR}/deb/${origem}.gz)
  add_custom_command(OUTPUT ${destino}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/deb
    COMMAND ${GZIP} -9nc ${MIRAX_DEB}/${origem} > ${destino}
    DEPENDS ${MIRAX_DEB}/${origem} VERBATIM)
  list(APPEND MIRAX_COMPRIMIDOS ${destino})
endforeach()
add_custom_target(mirax_deb_comprimidos ALL DEPENDS ${MIRAX_COMPRIMIDOS})
install(FILES ${CMAKE_BINARY_DIR}/deb/mirax-diduvu.1.gz ${CMAKE_BINARY_DIR}/deb/mirax-diduvu-implantar.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/deb/changelog.gz DESTINATION share/doc/mirax-diduvu)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirax-diduvu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR QUORVANTE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "QUORVANTE Suporte <suporte@quorvante.com.br>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl, libzip and libcrypto (libssl3) are loaded when the program first needs them, so the
# scan of its libraries does not see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4, libzip4, libssl3")
# fbsvcmgr makes the incremental backups; the server itself usually runs elsewhere.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "firebird3.0-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-server")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "backup and update manager of the MIRAX suite")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "MIRAX DIDUVU lives in the notification area of the computers of a MIRAX suite
and, from timers, makes scheduled full backups of the suite's Firebird
databases (each one proven by a restore), daily chains of incremental
backups, applies the maker's database and module updates and keeps the
database tidy. It also runs without windows as a systemd user service.

Deploy it into a suite folder with mirax-diduvu-implantar.")
include(CPack)
