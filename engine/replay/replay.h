#pragma once
// A recorded run: the seed, the build that ran it, and every frame's real time, controller and
// keyboard input and headset poses and events. Fed back to the same build (replay_feed.h) it
// plays the run again exactly, frame for frame; the run's result decides whether a leaderboard
// score stands (the score server runs `tidefire replay FILE`).
//
// The file is "TFREPLAY", a format version (1 byte) and a zlib stream of the body: the header
// values, then each recorded value as its own column of varint deltas from the frame before, so
// that a long match (a quarter of an hour, 65,000 frames) stays well under a megabyte.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_backend.h"
#include "engine/xr/headset_backend.h"

namespace tf {

struct ReplayFrame {
  float realDelta = 0;  // s of real time
  RawInput input;
  HeadsetFrame headset;
};

struct Replay {
  std::string buildId;  // the build that recorded it; another build may play it differently
  uint64_t seed = 1;
  bool quick = false;  // --quick: the short matches' energy capacity
  int64_t score = -1;  // the result of the last match that ended in the run; -1: none ended
  std::vector<ReplayFrame> frames;
};

// A replay that does not read: names what is wrong.
class ReplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr size_t kMaxReplayFrames = 1'000'000;    // about 3.9 h at 72 frames per second
inline constexpr size_t kMaxReplayFileBytes = 16 << 20;  // far beyond any real run's file

std::string encodeReplay(const Replay& replay);
Replay decodeReplay(std::string_view bytes);  // throws ReplayError

void writeReplayFile(const std::filesystem::path& file, const Replay& replay);  // throws ReplayError
Replay readReplayFile(const std::filesystem::path& file);                       // throws ReplayError

// Recorded input is rounded to steps of 1/4096 (positions in scene units, rotation components,
// triggers, mouse movement) so that it stores compactly; the recorded run itself plays with the
// rounded values, which is what makes its replay exact. Rounding again changes nothing. A rounded
// rotation stays within 0.05% of unit length, far below what a hand or a head can feel.
inline constexpr float kReplayStep = 4096;
float quantizeReplayValue(float value);
TrackedPose quantizeReplayPose(const TrackedPose& pose);

}  // namespace tf
