#pragma once
// `tidefire replay FILE`: plays a recorded run again, headless, with the recorded seed, settings,
// frame times and input, in a data folder of its own, and prints "score N": the result of the
// last match that ended (-1: none). Exit status 0 when that is the score the file recorded, 1
// when it is not, 2 when the file does not read or was recorded by another build.
#include <string>
#include <vector>

#include "engine/replay/replay.h"

namespace tf {

struct ReplayOutcome {
  int64_t score = -1;  // of the last match that ended in the replayed run
  size_t frames = 0;   // frames played
};

// Plays `replay` with this build, whichever build recorded it.
ReplayOutcome playReplay(const Replay& replay);

int replayCommand(const std::vector<std::string>& args);

}  // namespace tf
