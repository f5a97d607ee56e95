# Installing the game like a desktop program: the program, its content, a desktop entry and an icon laid
# out by the freedesktop desktop-entry rules and the hicolor icon theme, and a Debian package through CPack.
include(GNUInstallDirs)

# The program finds its content in the nearest share/sugarcolony at or above its folder (ContentDir), so
# the folder is fixed here rather than following CMAKE_INSTALL_DATADIR. In the build tree that folder is
# a link to the source's assets/, which keeps edited content live without a rebuild.
set(SC_SHARE_DIR share/sugarcolony)
# The lookup's folder name comes from here, so the two cannot drift apart; set on the one file that reads
# it, which keeps the engine's shared precompiled header valid for every library that reuses it.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/platform/core/content_dir.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS SC_SHARE_FOLDER="${SC_SHARE_DIR}")
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/share)
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/${SC_SHARE_DIR} SYMBOLIC)

# Debian keeps games in <prefix>/games (/usr/games and /usr/local/games are on every user's PATH); the
# content lookup finds <prefix>/share/sugarcolony from there as from <prefix>/bin.
set(SC_INSTALL_GAMESDIR games CACHE STRING "Folder of the installed program, relative to the prefix")
set(SC_INSTALL_DOCDIR share/doc/sugarcolony)
set(SC_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
install(TARGETS sugarcolony RUNTIME DESTINATION ${SC_INSTALL_GAMESDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${SC_SHARE_DIR})
set(SC_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${SC_PACKAGING_OUT})
# The desktop entry runs the program by its full path, written at install time: a prefix whose games
# folder is not on PATH (--prefix ~/.local) still gets a working menu entry.
install(CODE "get_filename_component(SC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
  set(SC_EXEC \"\${SC_PREFIX}/${SC_INSTALL_GAMESDIR}/sugarcolony\")
  configure_file(${SC_PACKAGING_DIR}/sugarcolony.desktop.in ${SC_PACKAGING_OUT}/sugarcolony.desktop @ONLY)")
install(FILES ${SC_PACKAGING_OUT}/sugarcolony.desktop DESTINATION share/applications)
install(FILES ${SC_PACKAGING_DIR}/sugarcolony.svg DESTINATION share/icons/hicolor/scalable/apps)

# The manual page and the package changelog go in compressed the way Debian expects (gzip -9n: no name, no time).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${SC_PACKAGING_DIR}/sugarcolony.6 ${SC_PACKAGING_DIR}/changelog)
find_program(SC_GZIP gzip REQUIRED)
foreach(pair "sugarcolony.6;sugarcolony.6.gz" "changelog;changelog.gz")
  list(GET pair 0 src)
  list(GET pair 1 out)
  execute_process(COMMAND ${SC_GZIP} -9n -c ${SC_PACKAGING_DIR}/${src} OUTPUT_FILE ${SC_PACKAGING_OUT}/${out}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
install(FILES ${SC_PACKAGING_OUT}/sugarcolony.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${SC_PACKAGING_DIR}/copyright ${SC_PACKAGING_OUT}/changelog.gz
  DESTINATION ${SC_INSTALL_DOCDIR})

# The Debian package. Library dependencies come from what the program links (dpkg-shlibdeps); the UI's
# fonts (DejaVu, and Droid Sans Fallback for the full-width marks) are no linked library, so their
# packages are named here.
set(SC_PACKAGE_MAINTAINER "Sugar Colony developers <maintainers@sugarcolony.example>"
  CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sugarcolony)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Sugar Colony")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual 3D game of ant colonies racing to gather sugar")
# One line of the package's long description per line here (Debian wants them under 80 columns).
set(CPACK_PACKAGE_DESCRIPTION "Steer the leader ant of your colony with an on-screen joystick while your
followers walk in formation around you. Pick up the sugar cubes scattered over
the map, carry them to your nest to make it grow and hatch new ants, steal from
smaller colonies and recruit stray ants. Bot colonies with six different
strategies race you to each level's sugar goal.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SC_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-droid-fallback")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
