#pragma once
// A laser pointer: a beam from a hand controller that stops at the pointer button it points at
// and lets the player press that button with an index trigger.
//
// Every frame, on real-time input only (so it works while the time scale is 0):
//   1. a ray from this object along its forward axis, of unlimited length, against layer 5 only,
//      finds the current button: the nearest hit object when it carries a UiButton itself. A new
//      button is selected; the one left behind gets un-press-not-active (during a press) and its
//      normal look. The beam's local z scale becomes the distance to the button, else MaxLength
//      (a non-button collider on layer 5 hides what lies behind it but does not shorten the beam).
//   2. with a current button: either index trigger or the key A going down presses it
//      (isPress); either index trigger going up during a press releases it, which clicks it.
// Leaving a button does not end a press, so a press started on one button and released over
// another clicks the other, and one released over nothing clicks the next button a trigger is
// released over. Each pointer reacts to both triggers. A removed current button counts as none.
// Nothing here allocates.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "menus/pointer_button.h"

namespace tf {

class Registry;

class Raycaster : public Component {
 public:
  static constexpr uint32_t kButtonLayers = 1u << 5;  // pointer buttons' colliders sit on layer 5

  Ref<GameObject> LaserBeamTransform;  // the beam, spanning one unit along its local +z (scene data)
  Ref<GameObject> LaserBeamDot;        // must be present for the pointer to work (scene data)
  float MaxLength = 10000;             // scene units, the beam without a button under it
  float length = 0;                    // scene units, the beam of this frame
  Ref<UiButton> CurrentButton;         // the button the pointer is over
  bool isPress = false;                // a press started with this pointer and not yet released

  // Shows or hides the beam, then the dot (for event hooks).
  void SetStatePointer(bool State);
  // During a press, the current button gets un-press-not-active; isPress stays as it is.
  void IfButtonPress();

  void everyFrame() override;

 private:
  void DetectButton();
};

// Registers Raycaster for scene data: names, configured fields, operations.
void describeLaserPointer(Registry& types);

}  // namespace tf
