#pragma once
// What this build of the game is: the version of the project and the commit it was built from
// ("unknown" outside a git checkout). Written into build_id.cpp by cmake/BuildId.cmake at every build.

namespace tf {

extern const char* const kVersion;  // "0.3.0"
extern const char* const kBuildId;  // "1a2b3c4", with "-dirty" when the tree had changes

}  // namespace tf
