#pragma once
// The input and headset backends of desktop play: both read the window's DesktopControls, which
// must outlive them.
#include "engine/input/input_backend.h"
#include "engine/render_gl/desktop_controls.h"
#include "engine/xr/headset_backend.h"

namespace tf {

class DesktopInput : public InputBackend {
 public:
  explicit DesktopInput(DesktopControls& controls) : controls_(controls) {}
  void read(RawInput& now) override { controls_.readInput(now); }

 private:
  DesktopControls& controls_;
};

class DesktopHeadset : public HeadsetBackend {
 public:
  explicit DesktopHeadset(DesktopControls& controls) : controls_(controls) {}
  void poll(HeadsetFrame& frame) override { controls_.pollHeadset(frame); }
  void setFoveation(FoveationLevel, bool) override {}  // a flat screen is drawn evenly all over

 private:
  DesktopControls& controls_;
};

}  // namespace tf
