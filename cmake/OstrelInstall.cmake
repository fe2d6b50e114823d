# What `cmake --install` puts where. Everything follows the prefix given at install time
# (--prefix, or CMAKE_INSTALL_PREFIX when none is given), also the paths written into files:
# cmake/OstrelInstallTime.cmake.in writes the user units and the manual pages while installing,
# for the prefix of that install. The Debian package is this install under /usr (debian/rules).
include(GNUInstallDirs)

# First, the install-time script checks that the unit files and the service's shell line can
# name the folders of this prefix, before anything is put in place.
if(NOT WIN32)
  install(CODE "set(ostrel_install_step check)")
  install(SCRIPT ${PROJECT_BINARY_DIR}/ostrel_install_time.cmake)
endif()

set(ostrel_built_programs "")
foreach(program IN LISTS OSTREL_PROGRAMS)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    list(APPEND ostrel_built_programs ${program})
  elseif(NOT WIN32)
    install(PROGRAMS scripts/${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
# The Windows zip is put together by scripts/package from the cross build.
if(WIN32)
  return()
endif()

install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's picture, at the same place relative to it as in the sources.
install(FILES docs/ostrel-widget.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        PATTERN ostrel.service.in EXCLUDE PATTERN ostrel.timer EXCLUDE)

# The manual pages are compressed by gzip -9n (no name, no time stamp: the same bytes every
# time), as Debian's own are.
find_program(OSTREL_GZIP gzip REQUIRED)
configure_file(cmake/OstrelInstallTime.cmake.in ${PROJECT_BINARY_DIR}/ostrel_install_time.cmake
               @ONLY)
# Last, so that its note on the units is the last line an install prints.
install(CODE "set(ostrel_install_step write)")
install(SCRIPT ${PROJECT_BINARY_DIR}/ostrel_install_time.cmake)

# `cmake -P build/release/uninstall.cmake` removes what the last install from this build
# folder put in place, as install_manifest.txt lists it.
configure_file(cmake/OstrelUninstall.cmake ${PROJECT_BINARY_DIR}/uninstall.cmake COPYONLY)
