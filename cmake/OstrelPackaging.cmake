# What `cmake --install` puts where, and the Debian package that CPack makes of the same
# install (`cpack` in a build configured with OSTREL_DEBIAN_PACKAGE=ON, as scripts/package
# does). Paths written into the files (the binary a systemd unit starts, the folder of the
# README) follow CMAKE_INSTALL_PREFIX as it was configured: /usr/local by default, /usr for
# the package.
include(GNUInstallDirs)

option(OSTREL_DEBIAN_PACKAGE "Install the Debian copyright and changelog files and set up CPack's DEB generator" OFF)
set(OSTREL_PACKAGE_CONTACT "The Ostrel developers <ostrel@example.org>" CACHE STRING
    "Maintainer of the Debian package")

install(TARGETS ostrel ostrel-preview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# strip keeps the compilers' version notes in .comment, which are no use to anyone running
# the programs; take them out too, as Debian's own packages do.
if(CMAKE_OBJCOPY AND NOT WIN32)
  foreach(program ostrel ostrel-preview)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
          COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endforeach()
endif()
# The Windows zip is put together by scripts/package from the cross build.
if(WIN32)
  return()
endif()

set(OSTREL_BINDIR ${CMAKE_INSTALL_FULL_BINDIR})
set(OSTREL_DOCDIR ${CMAKE_INSTALL_FULL_DOCDIR})
# systemd reads user units from <prefix>/lib/systemd/user for /usr and /usr/local alike,
# whatever the library folder of the platform is.
set(OSTREL_USER_UNIT_DIR ${CMAKE_INSTALL_PREFIX}/lib/systemd/user)

install(PROGRAMS scripts/ostrel-text DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages and the Debian changelog are compressed at build time, by gzip -9n (no name,
# no time stamp, so the same bytes every time), for cmake --install and the package alike.
find_program(OSTREL_GZIP gzip)
set(ostrel_compressed_dir ${PROJECT_BINARY_DIR}/compressed)
function(ostrel_compress source)  # appends the .gz of source to ostrel_compressed_files
  get_filename_component(name ${source} NAME)
  set(target ${ostrel_compressed_dir}/${name}.gz)
  add_custom_command(OUTPUT ${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ostrel_compressed_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${ostrel_compressed_dir}/${name}
    COMMAND ${OSTREL_GZIP} -9nf ${ostrel_compressed_dir}/${name}
    DEPENDS ${source} VERBATIM)
  set(ostrel_compressed_files ${ostrel_compressed_files} ${target} PARENT_SCOPE)
endfunction()

foreach(page ostrel ostrel-preview ostrel-text)
  configure_file(docs/${page}.1.in ${PROJECT_BINARY_DIR}/${page}.1 @ONLY)
  if(OSTREL_GZIP)
    ostrel_compress(${PROJECT_BINARY_DIR}/${page}.1)
    install(FILES ${ostrel_compressed_dir}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    install(FILES ${PROJECT_BINARY_DIR}/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()

# The hourly user service and timer, from the one template that names this prefix's binary.
if(CMAKE_INSTALL_PREFIX MATCHES "[ \t]")
  message(WARNING "ostrel.service cannot name a binary under \"${CMAKE_INSTALL_PREFIX}\": "
    "systemd splits its command lines at spaces")
endif()
# Both land in the build folder, beside each other as systemd will see them.
configure_file(examples/ostrel.service.in ${PROJECT_BINARY_DIR}/ostrel.service @ONLY)
configure_file(examples/ostrel.timer ${PROJECT_BINARY_DIR}/ostrel.timer COPYONLY)
install(FILES ${PROJECT_BINARY_DIR}/ostrel.service ${PROJECT_BINARY_DIR}/ostrel.timer
        DESTINATION ${OSTREL_USER_UNIT_DIR})
# The paths above were written at configure time; an install elsewhere would start the wrong
# binary.
install(CODE "
  if(NOT CMAKE_INSTALL_PREFIX STREQUAL \"${CMAKE_INSTALL_PREFIX}\")
    message(WARNING \"ostrel.service and the manual pages name ${CMAKE_INSTALL_PREFIX}, \"
      \"not \${CMAKE_INSTALL_PREFIX}: configure with -DCMAKE_INSTALL_PREFIX=\${CMAKE_INSTALL_PREFIX}\")
  endif()")

install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's picture, at the same place relative to it as in the sources.
install(FILES docs/ostrel-widget.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        PATTERN ostrel.service.in EXCLUDE PATTERN ostrel.timer EXCLUDE)

if(NOT OSTREL_DEBIAN_PACKAGE)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  include(OstrelDebian)
endif()

if(ostrel_compressed_files)
  add_custom_target(ostrel_compressed ALL DEPENDS ${ostrel_compressed_files})
endif()
