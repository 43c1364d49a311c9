/*
 * Casts a ray each frame to pick the button in front of the pointer, then turns trigger changes
 * into press and release calls on it. DetectButton runs first and leaves its result in
 * CurrentButton, on which the rest of everyFrame acts. isPress carries a press from frame to frame
 * and tells IfButtonPress whether a button being left must be released.
 */
#include "menus/laser_pointer.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input_state.h"
#include "engine/physics/physics_world.h"

namespace tf {

namespace {

PhysicsWorld& physicsOf(World& world) {
  if (auto* physics = world.system<PhysicsWorld>()) return *physics;
  throw SceneError("the world has no physics");
}

}  // namespace

void Raycaster::SetStatePointer(bool State) {
  LaserBeamTransform->setActive(State);
  LaserBeamDot->setActive(State);
}

void Raycaster::IfButtonPress() {
  // Needs a current button while isPress is set, which is why DetectButton calls this before it
  // reassigns or clears CurrentButton.
  if (isPress) CurrentButton->EventButtonUnPressNotActive();
}

void Raycaster::everyFrame() {
  DetectButton();
  if (!CurrentButton) return;

  const InputState& input = InputState::of(world());
  if (input.wentDown(ControllerButton::PrimaryIndexTrigger) ||
      input.wentDown(ControllerButton::SecondaryIndexTrigger) || input.keyWentDown(Key::A)) {
    isPress = true;
    CurrentButton->EventButtonPress();
  }
  // Tested after the press, so a trigger seen going down and up in the same frame still presses
  // and then releases the button.
  if (isPress &&
      (input.wentUp(ControllerButton::PrimaryIndexTrigger) || input.wentUp(ControllerButton::SecondaryIndexTrigger))) {
    isPress = false;
    CurrentButton->EventButtonUnPress();
  }
}

void Raycaster::DetectButton() {
  GameObject* beam = LaserBeamTransform.get();
  if (!beam || !LaserBeamDot) return;

  length = MaxLength;
  const Transform& self = transform();
  if (auto hit = physicsOf(world()).raycast(self.position(), self.forward(), kUnlimited, kButtonLayers)) {
    length = hit->distance;
    if (UiButton* button = hit->object->get<UiButton>()) {
      UiButton* current = CurrentButton.get();
      if (current != button) {
        if (current) {
          IfButtonPress();
          current->EventButtonNormal();
        }
        CurrentButton = button;
        button->EventButtonSelect();
      }
      // Only z changes, so the beam keeps its thickness; being one unit long, it gets a z scale of
      // 3.5 for a hit at 3.5.
      beam->transform().localScale = Vec3(beam->transform().localScale.x, beam->transform().localScale.y, length);
      return;
    }
    // The hit object carries no UiButton: its distance is dropped and the code below treats it
    // like a miss.
    length = MaxLength;
  }
  if (UiButton* current = CurrentButton.get()) {
    IfButtonPress();
    current->EventButtonNormal();
    CurrentButton = nullptr;
  }
  beam->transform().localScale = Vec3(beam->transform().localScale.x, beam->transform().localScale.y, length);
}

void describeLaserPointer(Registry& types) {
  types.type<Raycaster>("Raycaster")
      .TF_FIELD(LaserBeamTransform)
      .TF_FIELD(LaserBeamDot)
      .TF_FIELD(MaxLength)
      .TF_FIELD(length)
      .TF_FIELD(CurrentButton)
      .TF_FIELD(isPress)
      .TF_OP(SetStatePointer)
      .TF_OP(IfButtonPress);
}

}  // namespace tf
