#pragma once
// Text standing in the scene itself, drawn in its object's place and facing along its forward
// axis: the points that pop up over a target, the leaderboard rows.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace tf {

class Registry;

class Text3D : public Component {
 public:
  std::string text;
  Color color;
};

// Registers Text3D for scene data: names, configured fields, operations.
void describeText3D(Registry& types);

}  // namespace tf
