/*
 * Two backends answer from a recorded run instead of real devices. Both refer to the ReplayFeed's
 * own frame counter and to its replay, so setting that counter moves them together, and the feed
 * and the replay must outlive them. Once the counter is past the last frame, they leave the
 * caller's state as it is.
 */
#include "engine/replay/replay_feed.h"

namespace tf {

namespace {

class FedInput : public InputBackend {
 public:
  FedInput(const Replay& r, const size_t& frame) : replay_(r), frame_(frame) {}
  void read(RawInput& now) override {
    if (frame_ < replay_.frames.size()) now = replay_.frames[frame_].input;
  }

 private:
  const Replay& replay_;
  const size_t& frame_;
};

class FedHeadset : public HeadsetBackend {
 public:
  FedHeadset(const Replay& r, const size_t& frame) : replay_(r), frame_(frame) {}
  void poll(HeadsetFrame& frame) override {
    if (frame_ >= replay_.frames.size()) return;
    const HeadsetFrame& recorded = replay_.frames[frame_].headset;
    frame.head = recorded.head;
    frame.leftHand = recorded.leftHand;
    frame.rightHand = recorded.rightHand;
    // Events are appended, so any already waiting in frame stay ahead of the recorded ones.
    frame.events.insert(frame.events.end(), recorded.events.begin(), recorded.events.end());
  }
  void setFoveation(FoveationLevel, bool) override {}

 private:
  const Replay& replay_;
  const size_t& frame_;
};

}  // namespace

std::unique_ptr<InputBackend> ReplayFeed::makeInputBackend() { return std::make_unique<FedInput>(replay_, frame); }
std::unique_ptr<HeadsetBackend> ReplayFeed::makeHeadsetBackend() {
  return std::make_unique<FedHeadset>(replay_, frame);
}

}  // namespace tf
