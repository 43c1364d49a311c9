#pragma once
// An in-process online backend that answers from a script: for tests and for the scenario
// runner's --online option. Nothing it answers depends on the wall clock, so a run replays exactly.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/online/online_backend.h"

namespace tf {

// Delays count frames between the request and its answer: 0 answers in the next frame's step 1.
struct ScriptedRead {
  std::optional<std::string> error;  // set: the read fails with this text
  std::vector<LeaderboardEntry> entries;
  int delayFrames = 0;
};

struct OnlineScript {
  int readyAfterFrames = 0;              // delay of the first initialisation; nothing is answered before it
  std::optional<std::string> initError;  // set: every initialisation fails with this text
  std::optional<OnlineUser> user;        // none: the logged-in user request fails
  std::vector<ScriptedRead> reads;       // answers to leaderboard reads in turn; the last one repeats;
                                         // none: every read finds an empty leaderboard
  int delayFrames = 0;                   // delay of every other answer
};

class ScriptedOnlineBackend : public OnlineBackend {
 public:
  explicit ScriptedOnlineBackend(OnlineScript script) : script_(std::move(script)) {}

  void submit(const OnlineRequest& request, int64_t firstFrame) override;
  void collect(int64_t frame, std::vector<OnlineAnswer>& out) override;

  const OnlineScript& script() const { return script_; }

 private:
  struct Waiting {
    int64_t dueFrame;
    OnlineAnswer answer;
  };

  OnlineScript script_;
  std::optional<int64_t> readyFrame_;  // set by the first initialisation
  size_t readsAnswered_ = 0;
  std::vector<Waiting> waiting_;  // in request order
};

}  // namespace tf
