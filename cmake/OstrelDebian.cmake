# The Debian package ostrel_<version>-<revision>_<arch>.deb, made by CPack's DEB generator from
# the install rules of OstrelPackaging.cmake. The version is the project's; the revision is
# that of the latest entry of packaging/changelog.Debian, which counts packaging changes.

if(NOT OSTREL_GZIP)
  message(FATAL_ERROR "The Debian package needs gzip for its changelog and manual pages")
endif()

set(changelog ${PROJECT_SOURCE_DIR}/packaging/changelog.Debian)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog} LICENSE)
file(STRINGS ${changelog} latest_entry LIMIT_COUNT 1)
if(NOT latest_entry MATCHES "^ostrel \\(([^-)]+)-([^-)]+)\\) ")
  message(FATAL_ERROR "packaging/changelog.Debian must start with an entry \"ostrel (VERSION-REVISION) ...\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog.Debian's latest entry is for ${CMAKE_MATCH_1}, the "
    "project is version ${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION}-1")
endif()
set(ostrel_debian_revision ${CMAKE_MATCH_2})

ostrel_compress(${changelog})
install(FILES ${ostrel_compressed_dir}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The machine-readable copyright file carries the licence text of LICENSE, each line indented
# by one space and each empty line written as " .".
file(READ LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" permission_start)
if(permission_start LESS 0)
  message(FATAL_ERROR "LICENSE no longer holds the MIT licence that packaging/copyright.in names")
endif()
string(SUBSTRING "${licence}" ${permission_start} -1 licence)
string(STRIP "${licence}" licence)
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REGEX REPLACE "\n" "\n " OSTREL_LICENCE_TEXT " ${licence}")
configure_file(packaging/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The package is made by the project itself, not uploaded to Debian, so no bug report
# announces it (lintian's initial-upload-closes-no-bugs).
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME ostrel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ostrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${OSTREL_PACKAGE_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ostrel_debian_revision})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rewrite short text files with date-dependent wording")
# CPack puts the summary on the first line itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Ostrel keeps a set of short text files up to date: countdowns to or since a
date, and how far today lies through a period, with percent and progress bars
and the Russian words for days, hours and months. Each run reads dates.ctl and
periods.ctl from the current folder and rewrites every file they name, in code
page 866 with CR LF line ends.

The package also holds ostrel-preview, which shows what a run would write on
any day and hour without writing anything, ostrel-text, which prints such a
file as UTF-8 for status bars (with JSON for waybar), hourly systemd user units
that run Ostrel in ~/ostrel, and recipes for status bars and a web page.")
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
