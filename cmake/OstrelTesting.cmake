# ostrel_add_test(<name> SOURCES <files...> LIBRARIES <targets...>)
# A GoogleTest executable whose tests CTest discovers one by one.
#
# Natively the tests link the installed GoogleTest. A cross build has no GoogleTest for its
# target, so it builds one from the sources Debian's googletest package puts in
# OSTREL_GOOGLETEST_SOURCE_DIR, which names its targets GTest::gtest and GTest::gtest_main too.
#
# ostrel_icu_check is an interface target for the tests that compare with ICU: with
# OSTREL_ICU_CHECKS it links ICU and defines OSTREL_HAVE_ICU; without it is empty, and those
# tests skip their ICU part with a message. There is no ICU for the cross targets.
option(OSTREL_GOOGLETEST_FROM_SOURCE "Build GoogleTest from its sources for the tests"
       ${CMAKE_CROSSCOMPILING})
set(OSTREL_GOOGLETEST_SOURCE_DIR /usr/src/googletest
    CACHE PATH "GoogleTest sources, for OSTREL_GOOGLETEST_FROM_SOURCE")
if(CMAKE_CROSSCOMPILING)
  option(OSTREL_ICU_CHECKS "Cross-check the tests against ICU (needs ICU)" OFF)
else()
  option(OSTREL_ICU_CHECKS "Cross-check the tests against ICU (needs ICU)" ON)
endif()

function(ostrel_build_googletest)
  if(NOT EXISTS ${OSTREL_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ${OSTREL_GOOGLETEST_SOURCE_DIR} "
                        "(Debian package googletest)")
  endif()
  set(BUILD_GMOCK OFF)
  set(INSTALL_GTEST OFF)
  # GoogleTest has its own warning flags; ours, -Werror among them, are not for it.
  get_directory_property(ours COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  add_subdirectory(${OSTREL_GOOGLETEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest
                   EXCLUDE_FROM_ALL SYSTEM)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${ours}")
endfunction()

add_library(ostrel_icu_check INTERFACE)
if(OSTREL_BUILD_TESTS)
  if(OSTREL_GOOGLETEST_FROM_SOURCE)
    ostrel_build_googletest()
  else()
    find_package(GTest REQUIRED)
  endif()
  include(GoogleTest)
  enable_testing()

  if(OSTREL_ICU_CHECKS)
    find_package(ICU REQUIRED COMPONENTS uc i18n)
    target_link_libraries(ostrel_icu_check INTERFACE ICU::uc ICU::i18n)
    target_compile_definitions(ostrel_icu_check INTERFACE OSTREL_HAVE_ICU)
  else()
    message(STATUS "OSTREL_ICU_CHECKS is off: the tests skip their ICU cross-checks")
  endif()
endif()

function(ostrel_add_test name)
  if(NOT OSTREL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;LIBRARIES")
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main)
  # Discovery runs the test binary, under the emulator when cross-compiling; give it time.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST)
endfunction()
