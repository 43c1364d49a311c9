/*
 * Keeps two snapshots of the input levels, this frame's and the last one's, which the queries
 * compare to tell a press from a hold. platformEvents moves the snapshots on and must run once per
 * frame before the queries are asked; pulse goes the other way, straight to the backend.
 */
#include "engine/input/input_state.h"

#include <string>

#include "engine/core/world.h"

namespace tf {

InputState::InputState(std::unique_ptr<InputBackend> backend) : backend_(std::move(backend)) {}

InputState& InputState::of(World& world) {
  if (auto* input = world.system<InputState>()) return *input;
  throw SceneError("the world has no input");
}

float InputState::axis(std::string_view name) const {
  if (name == "Mouse X") return now_.mouse.x;
  if (name == "Mouse Y") return now_.mouse.y;
  throw SceneError("no input axis named " + std::string(name));
}

void InputState::pulse(World& world, Hand hand, float amplitude, float seconds) {
  backend_->pulse(hand, amplitude, seconds);
  if (const Events& events = world.events(); events.on())
    events.emit(world.time().frame, "haptic",
                {{"hand", enumName(hand)}, {"amplitude", amplitude}, {"duration", seconds}});
}

void InputState::platformEvents(World& world) {
  // The old levels are put aside before the read overwrites them; in the other order both
  // snapshots would be equal and no button or key would ever go down or up.
  before_ = now_;
  buttonsBefore_ = buttons_;
  backend_->read(now_);

  buttons_[bit(ControllerButton::Start)] = now_.start;
  buttons_[bit(ControllerButton::Back)] = now_.back;
  // The bit follows the threshold, not the movement: 0.3 to 0.5 is a press, 0.5 to 0.7 is still
  // the same hold.
  buttons_[bit(ControllerButton::PrimaryIndexTrigger)] = indexTrigger(Hand::Left) >= kTriggerPressed;
  buttons_[bit(ControllerButton::SecondaryIndexTrigger)] = indexTrigger(Hand::Right) >= kTriggerPressed;

  if (const Events& events = world.events(); events.on())
    for (Hand hand : {Hand::Left, Hand::Right})
      if (indexTrigger(hand) != before_.indexTrigger[static_cast<int>(hand)])
        events.emit(world.time().frame, "controller-trigger",
                    {{"hand", enumName(hand)}, {"value", indexTrigger(hand)}});
}

}  // namespace tf
