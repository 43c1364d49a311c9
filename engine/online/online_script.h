#pragma once
// The online script of the scenario runner's --online option: what the scripted backend answers.
//
//   {
//     "readyAfterFrames": 3,                      // optional, 0: ready in the next frame
//     "initError": "no network",                  // optional: every initialisation fails
//     "user": {"id": 4242, "name": "diver"},      // null or left out: the user request fails
//     "delayFrames": 0,                           // optional, for every answer but reads and initialisation
//     "reads": [                                  // one per leaderboard read; the last repeats
//       {"entries": [{"rank": 1, "score": 900, "user": "ana"}, {"score": 20}], "delayFrames": 1},
//       {"error": "leaderboard busy"}
//     ]
//   }
//
// An entry's rank defaults to its place in the list (1 first); an entry without "user" has no
// user name. A script that does not fit is refused with an OnlineScriptError naming the place.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/type_registry.h"
#include "engine/online/scripted_online_backend.h"

namespace tf {

class OnlineScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::unique_ptr<ScriptedOnlineBackend> loadOnlineScript(const std::filesystem::path& file);
// `source` names the script in error messages.
std::unique_ptr<ScriptedOnlineBackend> loadOnlineScript(const Json& script, std::string_view source = "online script");

}  // namespace tf
