#pragma once
// Frame time and the game clock. One global time scale, written by whoever needs it (the last
// writer wins); while it is 0 the frame time is 0 and game time stands still.
#include <cstdint>

namespace tf {

struct Time {
  float realDelta = 0;       // s, real time of this frame
  float scale = 1;           // game time per real time
  float delta = 0;           // s, game time of this frame: realDelta × scale
  double clock = 0;          // s, game time since the application started
  double realClock = 0;      // s, real time since the application started
  int64_t frame = 0;         // frames completed before this one
  int targetFrameRate = -1;  // frames per second; 0 or less: unset
};

}  // namespace tf
