# tidefire_module(NAME [FOLDERS DIR ...] DEPS ...): a static library tf_NAME from every .cpp in the
# current folder, or in each of FOLDERS beneath it. Headers are included as "engine/core/world.h",
# "match/in_zone_spawn.h" and so on.
function(tidefire_module name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;DEPS" ${ARGN})
  set(sources)
  if(NOT ARG_FOLDERS)
    set(ARG_FOLDERS .)
  endif()
  foreach(folder ${ARG_FOLDERS})
    file(GLOB folder_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${folder_sources})
  endforeach()
  if(NOT sources)
    message(WARNING "module ${name} has no sources yet; skipped")
    return()
  endif()
  add_library(tf_${name} STATIC ${sources})
  target_include_directories(tf_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(tf_${name} PUBLIC ${ARG_DEPS})
endfunction()

# tidefire_tests(NAME DEPS ...): one GoogleTest executable test_NAME from every .cpp in the folder.
function(tidefire_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  # Test sources are mostly assertion macros over the libraries' code: unoptimised, they build in
  # half the time and the libraries they call keep the build's own optimisation.
  target_compile_options(test_${name} PRIVATE -O0)
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} tf_testing GTest::gtest_main GTest::gmock)
  # A programming error stops a test run loudly (engine/core/check.h), as in a debug build. The
  # slowest tests take some 15 s under the sanitizers on a loaded machine: two minutes is room for
  # a slow two-core one, and a test that hangs fails in that time rather than in ctest's 25.
  gtest_discover_tests(test_${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT TIDEFIRE_STRICT=1 TIMEOUT 120)
endfunction()
