#pragma once
// Desktop play: the mouse, the keyboard and a gamepad stand in for the headset and its two
// controllers. The window hands every event to handle(); once per frame the input and headset
// backends (desktop_backends.h) read the levels, the head and hand poses and the headset events.
//
//   mouse movement           turns the head (× the sensitivity, up and down inverted if set);
//                            also the mouse axes "Mouse X" and "Mouse Y", as they came
//   gamepad right stick      turns the head, kStickDegreesPerSecond at full tilt (advance())
//   left / right button      the right / left index trigger (fire, and click pointer buttons)
//   gamepad triggers         the left and right index triggers, analog
//   Escape, gamepad Start    the start button (Escape is also the key Escape)
//   Backspace, gamepad Back  the back button
//   letters, Space, Return   the keys of the same name
//   window focus lost / won  the headset's focus lost / focus acquired
//   F8                       takes the headset off, and puts it back on
//   F11, Alt+Enter           asks for the window to switch fullscreen (takeFullscreenSwitch())
//
// The keys and mouse buttons above (pause, back, the triggers, F8, F11) are the player's
// bindings: setSettings() rebinds them. While the settings panel waits for a key (chooseKey), the
// next key or mouse button pressed is not played but becomes the choice; Escape gives up.
//
// A press or release shorter than a frame still counts (frame_level.h).
//
// The mouse is captured while the game is played: it turns the head, and the hands aim at the
// centre of the view. While buttons are shown (the menu, the pause and game-over panel) it is
// free: a cursor over the picture, starting at the centre, that the hands aim through and that
// may leave the window. It is free too once the window has lost its focus, until the first
// click into the game, which takes the mouse back and does nothing else.
//
// The hands hang below and either side of the eye and point at the aim: the spot the window
// found under the centre or the cursor (setAimDistance), else kAimDistance along that line. So
// both laser pointers meet at that spot and the blasters converge on it.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <SDL2/SDL_events.h>

#include "engine/input/frame_level.h"
#include "engine/input/input_backend.h"
#include "engine/settings/player_settings.h"
#include "engine/xr/headset_backend.h"

namespace tf {

class DesktopControls {
 public:
  DesktopControls() { setSettings({}); }             // the default bindings
  static constexpr float kDegreesPerPixel = 0.15f;   // head turn per pixel of mouse movement
  static constexpr float kMouseAxisPerPixel = 0.1f;  // mouse axis units per pixel
  static constexpr float kPitchLimit = 85;           // degrees up or down
  static constexpr float kAimDistance = 15;          // scene units ahead of the eye
  static constexpr float kEyeHeight = 1.6f;          // scene units above the tracking space's floor: standing
  static constexpr Vec3 kRightHandOffset{0.2f, -0.25f, 0.35f};  // from the eye, in its axes; the left mirrors it
  static constexpr float kStickDegreesPerSecond = 150;          // head turn at full tilt of the right stick
  static constexpr float kStickDeadZone = 0.15f;                // of full tilt: a stick at rest drifts a little

  // The sensitivity, the inverted look and the bindings; a binding to a name that is no key or
  // mouse button does nothing.
  void setSettings(const PlayerSettings& settings);

  void handle(const SDL_Event& event);
  // Real time passes: the right stick turns the head. Once per frame, before the backends read.
  void advance(float seconds);
  // Whether F11 or Alt+Enter was pressed since the last call.
  bool takeFullscreenSwitch();
  // Whether the next press is a choice of key rather than play. Once per frame, before the events.
  void chooseKey(bool waiting);
  // The press chosen since the last call: its name for the settings ("P", "F8", "Mouse Left"),
  // or "" for Escape, which gives up; nothing when no press came.
  std::optional<std::string> takeChosenKey();

  // The levels now; the mouse axes carry the movement since the last read.
  void readInput(RawInput& now);
  // The poses now, and the headset events since the last poll.
  void pollHeadset(HeadsetFrame& frame);

  float yaw() const { return yaw_; }      // degrees, positive to the right
  float pitch() const { return pitch_; }  // degrees, positive down

  // Once per frame, before the events: whether a menu or panel with buttons is shown.
  void showButtons(bool shown);
  bool mouseCaptured() const { return captured_; }
  // The window's size in the mouse's units, and the view's vertical field in degrees.
  void setView(Vec2 size, float fieldOfView);
  Vec2 cursor() const { return cursor_; }  // the free cursor, in the mouse's units from the top left
  // Where the hands point, a unit direction in the head's axes: the centre of the view while the
  // mouse is captured, through the cursor while it is free.
  Vec3 aimDirection() const;
  // Scene units from the eye along aimDirection() to what lies there; the window measures it.
  void setAimDistance(float distance) { aimDistance_ = distance; }

 private:
  // A key (SDL keycode) or a mouse button (kMouseBinding + SDL button number).
  using Binding = int64_t;
  static constexpr Binding kMouseBinding = int64_t{1} << 40;
  static constexpr Binding kUnbound = -1;

  void releaseAll();                                  // a window that loses focus hears no more releases
  bool choose(const SDL_Event& event);                // takes a press as the chosen key while choosing
  void bound(Binding input, bool down, bool repeat);  // the actions bound to `input`
  void turn(float yawDegrees, float pitchDegrees);    // pitch positive down, before inversion

  float yaw_ = 0, pitch_ = 0;
  float sensitivity_ = 1;
  bool invertLook_ = false;
  std::array<Binding, kActionCount> bindings_{};
  std::array<FrameLevel, kActionCount> action_{};  // by Action
  bool fullscreenSwitch_ = false;
  bool choosingKey_ = false;
  std::optional<std::string> chosenKey_;
  Vec2 stick_{0, 0};              // the right stick, -1..1 each way, y down
  Vec2 mouseMoved_{0, 0};         // pixels since the last read, y down
  float padTrigger_[2] = {0, 0};  // by Hand
  FrameLevel padStart_, padBack_;
  std::array<FrameLevel, kKeyCount> keys_{};
  bool captured_ = true;
  bool buttonsShown_ = false;
  Vec2 view_{1280, 720};
  float fieldOfView_ = 90;  // degrees, vertical
  Vec2 cursor_{640, 360};
  float aimDistance_ = kAimDistance;
  bool mounted_ = true;
  std::vector<HeadsetEvent> events_;
};

}  // namespace tf
