#pragma once
// The fog of a scene, as its scene data sets it: written into the world's render settings when
// the component is created (as its scene loads). A scene without one keeps the fog it finds.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace tf {

class Registry;

class SceneFog : public Component {
 public:
  bool fog = true;  // whether the scene has fog at all
  Color color{0.5f, 0.5f, 0.5f, 1};
  float density = 0.01f;  // per scene unit, exponential squared

  void onCreate() override;
};

// Registers SceneFog for scene data: names, configured fields, operations.
void describeSceneFog(Registry& types);

}  // namespace tf
