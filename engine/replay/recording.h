#pragma once
// Records a run as it is played: wrap the input and headset backends before handing them to the
// world, and every frame's real time, input and headset state goes into the replay. What the
// wrapped backends report is rounded to the replay's steps first (replay.h), so the run plays
// exactly what its replay will feed back.
//
// Frame thread only. A frame costs one push into the list of frames (about 130 bytes).
#include <memory>

#include "engine/core/world.h"
#include "engine/replay/replay.h"

namespace tf {

class Recording {
 public:
  Recording(World& world, Replay header);  // header: build id, seed, settings

  // The input backend is read first in step 1 of every frame: it starts the frame's record.
  std::unique_ptr<InputBackend> wrap(std::unique_ptr<InputBackend> input);
  std::unique_ptr<HeadsetBackend> wrap(std::unique_ptr<HeadsetBackend> headset);

  // The run so far, its score set to `score`.
  const Replay& replay() const { return replay_; }
  void setScore(int64_t score) { replay_.score = score; }

 private:
  class RecordingInput;
  class RecordingHeadset;

  World& world_;
  Replay replay_;
};

}  // namespace tf
