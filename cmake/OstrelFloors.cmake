# ostrel_floor(<floor> SOURCES <files...> BELOW <floors...>)
# The library of one floor of src/. Its headers are reached as "<floor>/name.h" through a folder
# of the build that holds only that floor, and a floor's library passes on only its own folder
# and those of the floors BELOW it. So a file can include the headers of its own floor and the
# floors below, and an include of any other floor does not compile. scripts/check-floors checks
# the same against the table in docs/floors.md.
function(ostrel_floor floor)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;BELOW")
  set(view ${PROJECT_BINARY_DIR}/floors/${floor})
  file(MAKE_DIRECTORY ${view})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${floor} ${view}/${floor} SYMBOLIC)
  add_library(ostrel_${floor} STATIC ${ARG_SOURCES})
  target_include_directories(ostrel_${floor} PUBLIC ${view})
  foreach(below IN LISTS ARG_BELOW)
    target_link_libraries(ostrel_${floor} PUBLIC ostrel_${below})
  endforeach()
endfunction()
