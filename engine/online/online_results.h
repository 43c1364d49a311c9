#pragma once
// What the online platform service hands back to the game: the logged-in user and leaderboard
// entries, each wrapped in a result that is either an error or the value asked for.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tf {

struct OnlineUser {
  uint64_t id = 0;   // the service's numeric identifier of the user
  std::string name;  // the user's unique public name on the service
};

struct LeaderboardEntry {
  int rank = 0;  // 1 at the top
  int64_t score = 0;
  std::optional<std::string> userName;  // the service may not know the entry's user
};

// A finished request: `error` is set when it failed, and then the value parts are empty.
struct OnlineResult {
  std::optional<std::string> error;
  bool reported = false;  // the failure is in the log already (a server that cannot be reached)
  bool isError() const { return error.has_value(); }
};

struct UserResult : OnlineResult {
  OnlineUser user;
};

struct EntriesResult : OnlineResult {
  std::vector<LeaderboardEntry> entries;  // in leaderboard order, from the top
};

}  // namespace tf
