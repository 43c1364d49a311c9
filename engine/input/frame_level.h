#pragma once
// A button's level as the frames see it, for backends that hear presses and releases as events
// between frames (a window's keys and mouse buttons). Reading the level once per frame alone
// would lose a tap that starts and ends between two frames; here such a tap still shows as held
// for one frame, and a release and press again as released for one, so no press is lost.
namespace tf {

class FrameLevel {
 public:
  void set(bool down) {
    if (down == held_) return;
    held_ = down;
    ++changes_;
  }
  bool held() const { return held_; }  // as the latest event left it
  // Let go at once, without a tap for a press not yet seen (the window lost its focus).
  void release() {
    held_ = false;
    changes_ = shown_ ? 1 : 0;
  }

  // The level for the frame now starting; call once per frame.
  bool read() {
    const bool level = changes_ >= 2 && held_ == shown_ ? !held_ : held_;
    changes_ = level == held_ ? 0 : 1;  // a tap still owes its other half to the next frame
    shown_ = level;
    return level;
  }

 private:
  bool held_ = false;
  bool shown_ = false;  // what the last read gave
  int changes_ = 0;     // since the last read
};

}  // namespace tf
