#pragma once
// Records a run as it is played: wrap the input and headset backends before handing them to the
// world, and every frame's real time, input and headset state goes into the replay. What the
// wrapped backends report is rounded to the replay's steps first (replay.h), so the run plays
// exactly what its replay will feed back.
//
// Frame thread only. A frame costs one push into the open block of frames (about 130 bytes);
// a full block is sealed and shared from then on, so the run so far is handed to another thread
// without copying its frames (a long match records about 10 MB of them).
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/replay/replay.h"

namespace tf {

// A run so far: its header and its frames in sealed blocks that nobody changes again. Any
// thread may read it.
struct RecordedRun {
  Replay header;  // frames empty
  std::vector<std::shared_ptr<const std::vector<ReplayFrame>>> blocks;

  Replay replay() const;  // header and frames in one Replay (the frames are copied)
};

class Recording {
 public:
  static constexpr size_t kBlockFrames = 4096;  // about a minute at 72 frames per second

  Recording(World& world, Replay header);  // header: build id, seed, settings

  // The input backend is read first in step 1 of every frame: it starts the frame's record.
  std::unique_ptr<InputBackend> wrap(std::unique_ptr<InputBackend> input);
  std::unique_ptr<HeadsetBackend> wrap(std::unique_ptr<HeadsetBackend> headset);

  void setScore(int64_t score) { header_.score = score; }
  // The run so far, from step 1 of this frame on complete: the open block is sealed, nothing is
  // copied but the list of blocks.
  RecordedRun snapshot();
  Replay replay() { return snapshot().replay(); }

 private:
  class RecordingInput;
  class RecordingHeadset;

  ReplayFrame& startFrame();
  void seal();

  World& world_;
  Replay header_;
  std::vector<std::shared_ptr<const std::vector<ReplayFrame>>> sealed_;
  std::vector<ReplayFrame> open_;  // the frames since the last seal; the newest is this frame's
};

}  // namespace tf
