#pragma once
// Settings of the picture that hold for the whole scene rather than for one object: the fog.
// They belong to the world (a system, so that the picture backend reads them in its step);
// the game reaches them through RenderSettings::of(world).
#include "engine/core/math.h"
#include "engine/core/system.h"

namespace tf {

class World;

// Exponential squared fog: a surface d scene units away keeps exp(-(density × d)²) of its colour.
struct FogSettings {
  bool enabled = false;
  Color color{0.5f, 0.5f, 0.5f, 1};
  float density = 0.01f;  // per scene unit
};

class RenderSettings : public System {
 public:
  FogSettings fog;

  // The world's settings; a world without them is a scene error.
  static RenderSettings& of(World& world);
};

}  // namespace tf
