# tidefire_module(NAME [FOLDERS DIR ...] DEPS ... [EXCEPT FILE ...]): a static library tf_NAME from
# every .cpp in the current folder, or in each of FOLDERS beneath it, but the files EXCEPT names
# (a library of their own). Headers are included as "engine/core/world.h", "match/in_zone_spawn.h"
# and so on.
function(tidefire_module name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;DEPS;EXCEPT" ${ARGN})
  set(sources)
  if(NOT ARG_FOLDERS)
    set(ARG_FOLDERS .)
  endif()
  foreach(folder ${ARG_FOLDERS})
    file(GLOB folder_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${folder_sources})
  endforeach()
  foreach(file ${ARG_EXCEPT})
    list(FILTER sources EXCLUDE REGEX "/${file}$")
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

# tidefire_backend(NAME SOURCES FILE ... ENGINE LIB [NEEDS LIB ...]): a backend of the game
# (app/backend_modules.h) twice over: tf_app_NAME, a static library of SOURCES over the engine's
# LIB for tests and benchmarks, and tidefire-NAME.so beside the executable, of the same objects
# and LIB's own, which the executable loads when a run first needs it. The library leaves the
# engine's symbols to the executable that loads it; it links only LIB's outside libraries (its
# direct dependencies that are not the engine's tf_ ones) and the backend libraries it NEEDS. An
# engine function that a backend calls and nothing in the executable does is not in it: the
# library then does not load, and the loader's line names the symbol (tests/app checks that each
# backend loads in the executable).
function(tidefire_backend name)
  cmake_parse_arguments(ARG "" "ENGINE" "SOURCES;NEEDS" ${ARGN})
  add_library(tf_app_${name} STATIC ${ARG_SOURCES})
  target_link_libraries(tf_app_${name} PUBLIC tf_app_core ${ARG_ENGINE})
  set_target_properties(tf_app_${name} ${ARG_ENGINE} PROPERTIES POSITION_INDEPENDENT_CODE ON)

  get_target_property(engine_deps ${ARG_ENGINE} INTERFACE_LINK_LIBRARIES)
  list(FILTER engine_deps EXCLUDE REGEX "^tf_")
  # Headset and window libraries are two files of one build: NEEDS are found beside the library.
  add_library(tidefire-${name} SHARED $<TARGET_OBJECTS:tf_app_${name}> $<TARGET_OBJECTS:${ARG_ENGINE}>)
  target_link_libraries(tidefire-${name} PRIVATE ${engine_deps} ${ARG_NEEDS})
  target_include_directories(tidefire-${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(tidefire-${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
                        BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
endfunction()
