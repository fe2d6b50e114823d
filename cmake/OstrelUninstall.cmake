# Takes back the last `cmake --install` from this build folder: removes every file that its
# install_manifest.txt lists, then the folders of Ostrel's own (share/doc/ostrel and the
# folders in it) that are left empty. Shared folders such as bin or share/man/man1 stay.
# Copied into the build folder by CMake; run it as the user who installed, with the DESTDIR
# of the install if it had one:
#   cmake -P build/release/uninstall.cmake
set(manifest "${CMAKE_CURRENT_LIST_DIR}/install_manifest.txt")
if(NOT EXISTS "${manifest}")
  message(FATAL_ERROR "No ${manifest}: nothing was installed from this build folder")
endif()
file(STRINGS "${manifest}" installed)
set(folders "")
foreach(path IN LISTS installed)
  set(path "$ENV{DESTDIR}${path}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing: ${path}")
    file(REMOVE "${path}")
  endif()
  get_filename_component(folder "${path}" DIRECTORY)
  list(APPEND folders "${folder}")
endforeach()
# Deepest first, so that a folder is looked at after the folders in it.
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  while(folder MATCHES "/share/doc/ostrel(/.*)?$")
    file(GLOB left LIST_DIRECTORIES true "${folder}/*")
    if(left OR NOT IS_DIRECTORY "${folder}")
      break()
    endif()
    message(STATUS "Removing: ${folder}/")
    file(REMOVE_RECURSE "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
