#pragma once
// Opens a panel where the player looks: each time its object becomes active, it stands
// `distance` scene units in front of the main camera's eye, upright and facing the eye, so its
// texts read straight on. Looking straight up or down, the panel stays within kSteepest of
// level: never flat overhead or at the feet, still inside a headset's or the window's view.
//
// Where the object goes afterwards is its own business: the panel stays put while it is open
// (it does not follow the head).
#include "engine/core/component.h"

namespace tf {

class Registry;

class PlaceInView : public Component {
 public:
  static constexpr float kSteepest = 60;  // degrees above or below level

  float distance = 2;  // scene units from the eye

  void onEnabled() override;
};

// Registers PlaceInView for scene data: names, configured fields, operations.
void describePlaceInView(Registry& types);

}  // namespace tf
