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
    ReplayFrame& f = recording_.replay_.frames.emplace_back();
    f.realDelta = recording_.world_.time().realDelta;
    f.input = now;
  }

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
    auto& frames = recording_.replay_.frames;
    if (frames.empty()) frames.emplace_back().realDelta = recording_.world_.time().realDelta;
    frames.back().headset = frame;
  }
  void setFoveation(FoveationLevel level, bool dynamic) override { inner_->setFoveation(level, dynamic); }

 private:
  Recording& recording_;
  std::unique_ptr<HeadsetBackend> inner_;
};

Recording::Recording(World& world, Replay header) : world_(world), replay_(std::move(header)) {
  replay_.frames.clear();
  replay_.score = -1;
  replay_.frames.reserve(1 << 14);
}

std::unique_ptr<InputBackend> Recording::wrap(std::unique_ptr<InputBackend> input) {
  return std::make_unique<RecordingInput>(*this, std::move(input));
}

std::unique_ptr<HeadsetBackend> Recording::wrap(std::unique_ptr<HeadsetBackend> headset) {
  return std::make_unique<RecordingHeadset>(*this, std::move(headset));
}

}  // namespace tf
