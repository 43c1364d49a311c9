#pragma once
// The sea of a scene, as its scene data sets it (render_settings.h says what each setting does):
// written into the world's render settings when the component is created (as its scene loads).
// A scene without one keeps the water it finds.
#include "engine/core/component.h"

namespace tf {

class Registry;

class SceneWater : public Component {
 public:
  bool water = true;           // whether the scene is under water at all
  float surfaceHeight = 900;   // scene units
  float floorHeight = -1500;   // scene units
  float absorption = 0.0004f;  // per scene unit of depth
  float caustics = 0.6f;
  float shafts = 0.35f;

  void onCreate() override;
};

// Registers SceneWater for scene data: names, configured fields, operations.
void describeSceneWater(Registry& types);

}  // namespace tf
