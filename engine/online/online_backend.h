#pragma once
// The seam between the online service and whatever answers it: a local database, a script, or
// later the store's own platform library. The service hands every request to the backend and asks
// once per frame for the answers that are ready; it puts them back in request order itself.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/online/online_results.h"

namespace tf {

enum class OnlineRequestKind { Initialize, LoggedInUser, ReadEntries, WriteEntry };

struct OnlineRequest {
  uint64_t ticket = 0;  // names the request in its answer
  OnlineRequestKind kind = OnlineRequestKind::Initialize;
  std::string appId;         // Initialize: the application's store identifier
  std::string leaderboard;   // ReadEntries, WriteEntry
  int maxEntries = 0;        // ReadEntries: at most this many, from the top, of every user
  int64_t score = 0;         // WriteEntry
  bool forceUpdate = false;  // WriteEntry: off keeps the better of the stored and the new score
};

struct OnlineAnswer {
  uint64_t ticket = 0;
  std::optional<std::string> error;
  bool reported = false;                  // the backend has told the log about this failure already
  OnlineUser user;                        // LoggedInUser
  std::vector<LeaderboardEntry> entries;  // ReadEntries
};

class OnlineBackend {
 public:
  virtual ~OnlineBackend() = default;
  // Frame thread. Every request is answered exactly once, in any order. Requests other than
  // Initialize come only after an Initialize has been submitted. `firstFrame` is the earliest
  // frame whose step 1 may deliver the answer (the next step 1 after the request).
  virtual void submit(const OnlineRequest& request, int64_t firstFrame) = 0;
  // Frame thread, step 1 of `frame`: appends the answers that are ready. Never waits on slow work.
  virtual void collect(int64_t frame, std::vector<OnlineAnswer>& out) = 0;
};

}  // namespace tf
