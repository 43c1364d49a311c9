# Writes OUT (build_id.cpp) with VERSION and the source tree's commit; the file is rewritten only
# when its text changes, so an unchanged commit rebuilds nothing.
execute_process(COMMAND git -C ${SOURCE_DIR} describe --always --dirty --abbrev=7
                OUTPUT_VARIABLE build_id OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR build_id STREQUAL "")
  set(build_id "unknown")
endif()
set(text "// Written by cmake/BuildId.cmake.\n#include \"app/build_id.h\"\nnamespace tf {\nconst char* const kVersion = \"${VERSION}\";\nconst char* const kBuildId = \"${build_id}\";\n}  // namespace tf\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
