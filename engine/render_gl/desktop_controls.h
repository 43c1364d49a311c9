#pragma once
// Desktop play: the mouse, the keyboard and a gamepad stand in for the headset and its two
// controllers. The window hands every event to handle(); once per frame the input and headset
// backends (desktop_backends.h) read the levels, the head and hand poses and the headset events.
//
//   mouse movement           turns the head; also the mouse axes "Mouse X" and "Mouse Y"
//   left / right button      the right / left index trigger (fire, and click pointer buttons)
//   gamepad triggers         the left and right index triggers, analog
//   Escape, gamepad Start    the start button (Escape is also the key Escape)
//   Backspace, gamepad Back  the back button
//   letters, Space, Return   the keys of the same name
//   window focus lost / won  the headset's focus lost / focus acquired
//   F8                       takes the headset off, and puts it back on
//
// The hands follow the view: they hang below and either side of the eye and point at the spot
// kAimDistance straight ahead, so the blasters aim at the centre of the screen.
#include <vector>

#include <SDL2/SDL_events.h>

#include "engine/input/input_backend.h"
#include "engine/xr/headset_backend.h"

namespace tf {

class DesktopControls {
 public:
  static constexpr float kDegreesPerPixel = 0.15f;   // head turn per pixel of mouse movement
  static constexpr float kMouseAxisPerPixel = 0.1f;  // mouse axis units per pixel
  static constexpr float kPitchLimit = 85;           // degrees up or down
  static constexpr float kAimDistance = 15;          // scene units ahead of the eye
  static constexpr Vec3 kRightHandOffset{0.2f, -0.25f, 0.35f};  // from the eye, in its axes; the left mirrors it

  void handle(const SDL_Event& event);

  // The levels now; the mouse axes carry the movement since the last read.
  void readInput(RawInput& now);
  // The poses now, and the headset events since the last poll.
  void pollHeadset(HeadsetFrame& frame);

  float yaw() const { return yaw_; }      // degrees, positive to the right
  float pitch() const { return pitch_; }  // degrees, positive down

 private:
  void releaseAll();  // a window that loses focus hears no more releases

  float yaw_ = 0, pitch_ = 0;
  Vec2 mouseMoved_{0, 0};  // pixels since the last read, y down
  bool mouseButton_[2] = {false, false};  // by Hand: the button that stands for that hand's trigger
  float padTrigger_[2] = {0, 0};          // by Hand
  bool escape_ = false, padStart_ = false, backspace_ = false, padBack_ = false;
  std::bitset<kKeyCount> keys_;
  bool mounted_ = true;
  std::vector<HeadsetEvent> events_;
};

}  // namespace tf
