# Installs BUILD_DIR into PREFIX and checks the installed game (see CMakeLists.txt).
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(file bin/tidefire bin/tidefire-window.so bin/tidefire-sound.so bin/tidefire-headset.so bin/tidefire-online.so
             share/tidefire/content/build.json share/tidefire/content/scenes/menu.json
             share/applications/tidefire.desktop share/icons/hicolor/scalable/apps/tidefire.svg)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# A quick match with the installed content.
execute_process(COMMAND ${PREFIX}/bin/tidefire --headless --quick --data-dir ${PREFIX}/data
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "match 1: ")
  message(FATAL_ERROR "the installed game did not play (${status}):\n${out}\n${err}")
endif()

# The installed backends are the ones beside the installed game: a picture through the window's.
execute_process(COMMAND ${PREFIX}/bin/tidefire --screenshot ${PREFIX}/menu.png --at 0.5 --data-dir ${PREFIX}/data
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT EXISTS ${PREFIX}/menu.png)
  message(FATAL_ERROR "the installed game did not draw through its own window library (${status}):\n${out}\n${err}")
endif()

# It is the installed content that the game reads: broken, the game says so, naming that file.
file(WRITE ${PREFIX}/share/tidefire/content/build.json "{")
execute_process(COMMAND ${PREFIX}/bin/tidefire --headless --quick --data-dir ${PREFIX}/data
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0 OR NOT err MATCHES "share/tidefire/content/build.json")
  message(FATAL_ERROR "the installed game did not read its own content (${status}):\n${out}\n${err}")
endif()
file(REMOVE_RECURSE ${PREFIX})
