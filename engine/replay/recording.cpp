/*
 * Two wrapper backends stand between the world and the real input and headset: each asks its inner
 * backend, rounds the answer in place and stores the rounded state. Reading the input opens a new
 * ReplayFrame and polling the headset fills in the newest one, both through the Recording they
 * refer to, which must outlive them. Runs of frames move into shared constant blocks, which
 * RecordedRun::replay joins into one Replay again.
 */
#include "engine/replay/recording.h"

namespace tf {

class Recording::RecordingInput : public InputBackend {
 public:
  RecordingInput(Recording& recording, std::unique_ptr<InputBackend> inner)
      : recording_(recording), inner_(std::move(inner)) {}
  void read(RawInput& now) override {
    inner_->read(now);
    now.indexTrigger[0] = quantizeReplayValue(now.indexTrigger[0]);
    now.indexTrigger[1] = quantizeReplayValue(now.indexTrigger[1]);
    now.mouse = {quantizeReplayValue(now.mouse.x), quantizeReplayValue(now.mouse.y)};
    recording_.startFrame().input = now;
  }
  void pulse(Hand hand, float amplitude, float seconds) override { inner_->pulse(hand, amplitude, seconds); }
  InputBackend& source() override { return inner_->source(); }

 private:
  Recording& recording_;
  std::unique_ptr<InputBackend> inner_;
};

class Recording::RecordingHeadset : public HeadsetBackend {
 public:
  RecordingHeadset(Recording& recording, std::unique_ptr<HeadsetBackend> inner)
      : recording_(recording), inner_(std::move(inner)) {}
  void poll(HeadsetFrame& frame) override {
    inner_->poll(frame);
    frame.head = quantizeReplayPose(frame.head);
    frame.leftHand = quantizeReplayPose(frame.leftHand);
    frame.rightHand = quantizeReplayPose(frame.rightHand);
    // The input has started this frame's record, unless the headset is read before any input.
    auto& open = recording_.open_;
    (open.empty() ? recording_.startFrame() : open.back()).headset = frame;
  }
  void setFoveation(FoveationLevel level, bool dynamic) override { inner_->setFoveation(level, dynamic); }
  HeadsetBackend& source() override { return inner_->source(); }

 private:
  Recording& recording_;
  std::unique_ptr<HeadsetBackend> inner_;
};

Replay RecordedRun::replay() const {
  Replay out = header;
  size_t frames = 0;
  for (const auto& block : blocks) frames += block->size();
  out.frames.reserve(frames);
  for (const auto& block : blocks) out.frames.insert(out.frames.end(), block->begin(), block->end());
  return out;
}

Recording::Recording(World& world, Replay header) : world_(world), header_(std::move(header)) {
  header_.frames.clear();
  header_.score = -1;
  open_.reserve(kBlockFrames);
}

std::unique_ptr<InputBackend> Recording::wrap(std::unique_ptr<InputBackend> input) {
  return std::make_unique<RecordingInput>(*this, std::move(input));
}

std::unique_ptr<HeadsetBackend> Recording::wrap(std::unique_ptr<HeadsetBackend> headset) {
  return std::make_unique<RecordingHeadset>(*this, std::move(headset));
}

// The reference holds until the next startFrame or seal. open_ has room for kBlockFrames from the
// start and is sealed when full, so a push never moves the frames already in it.
ReplayFrame& Recording::startFrame() {
  if (open_.size() == kBlockFrames) seal();
  ReplayFrame& f = open_.emplace_back();
  f.realDelta = world_.time().realDelta;
  return f;
}

// An empty open block adds nothing, so two snapshots in a row share the same blocks. Otherwise the
// vector is moved out whole and open_ starts again with room of its own.
void Recording::seal() {
  if (open_.empty()) return;
  sealed_.push_back(std::make_shared<const std::vector<ReplayFrame>>(std::move(open_)));
  open_ = {};
  open_.reserve(kBlockFrames);
}

// After 5,000 frames with no earlier snapshot, the result has one block of 4,096 frames and one of
// 904.
RecordedRun Recording::snapshot() {
  seal();
  return {header_, sealed_};
}

}  // namespace tf
