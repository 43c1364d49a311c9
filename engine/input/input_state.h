#pragma once
// The input of the frame, read from the backend in step 1 and the same for every handler of the
// frame: the index triggers of the active controller set as analog values, its buttons, the
// keyboard and the mouse axes. A button or key "went down" in the first frame it is held after
// a frame it was not, and "went up" in the first frame it is released. Frames run at real time,
// so queries work the same while the time scale is 0 (the pause panel's pointers rely on it).
//
// The primary index trigger is the left hand's, the secondary the right hand's; each counts as
// held while its analog value is at least kTriggerPressed.
//
// A trigger whose value changed since the last frame is told to watchers as a
// "controller-trigger" event; every haptic pulse as a "haptic" event (hand, amplitude, duration).
#include <bitset>
#include <memory>
#include <string_view>

#include "engine/core/system.h"
#include "engine/input/input_backend.h"

namespace tf {

enum class ControllerButton { Start, Back, PrimaryIndexTrigger, SecondaryIndexTrigger };

class InputState : public System {
 public:
  static constexpr float kTriggerPressed = 0.5f;

  explicit InputState(std::unique_ptr<InputBackend> backend);

  // The world's input; a world without it is a scene error.
  static InputState& of(World& world);
  InputBackend& backend() const { return *backend_; }

  float indexTrigger(Hand hand) const { return now_.indexTrigger[static_cast<int>(hand)]; }

  bool held(ControllerButton button) const { return buttons_[bit(button)]; }
  bool wentDown(ControllerButton button) const { return buttons_[bit(button)] && !buttonsBefore_[bit(button)]; }
  bool wentUp(ControllerButton button) const { return !buttons_[bit(button)] && buttonsBefore_[bit(button)]; }

  bool keyHeld(Key key) const { return now_.keys[bit(key)]; }
  bool keyWentDown(Key key) const { return now_.keys[bit(key)] && !before_.keys[bit(key)]; }

  // "Mouse X" or "Mouse Y"; any other name is a scene error.
  float axis(std::string_view name) const;

  // Vibrates the hand's controller: `amplitude` 0..1 for `seconds` of real time.
  void pulse(World& world, Hand hand, float amplitude, float seconds);

  void platformEvents(World& world) override;

 private:
  template <class E>
  static size_t bit(E e) {
    return static_cast<size_t>(e);
  }

  std::unique_ptr<InputBackend> backend_;
  RawInput now_;
  RawInput before_;  // the last frame's levels
  std::bitset<4> buttons_;
  std::bitset<4> buttonsBefore_;
};

}  // namespace tf
