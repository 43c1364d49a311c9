#pragma once
// A camera. The one flagged `mainCamera` (the first such, in creation order, that is active) is
// "the main camera" that game code reaches through World::mainCamera().
#include "engine/core/component.h"

namespace tf {

class Registry;

class Camera : public Component {
 public:
  bool mainCamera = false;
  float fieldOfView = 90;  // degrees, vertical
  float nearClip = 0.1f;   // scene units
  float farClip = 10000;   // scene units

  void onEnabled() override;  // the world keeps its live cameras in a list of their own
  void onDisabled() override;
};

// Registers Camera for scene data: names, configured fields, operations.
void describeCamera(Registry& types);

}  // namespace tf
