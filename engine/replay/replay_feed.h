#pragma once
// Plays a replay's outside back: the input and headset backends report frame `frame` of the
// replay. The caller sets `frame` before each step and steps with that frame's real time.
#include <memory>

#include "engine/replay/replay.h"

namespace tf {

class ReplayFeed {
 public:
  explicit ReplayFeed(const Replay& replay) : replay_(replay) {}

  std::unique_ptr<InputBackend> makeInputBackend();
  std::unique_ptr<HeadsetBackend> makeHeadsetBackend();

  size_t frame = 0;

 private:
  const Replay& replay_;
};

}  // namespace tf
