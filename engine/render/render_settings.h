#pragma once
// Settings of the picture that hold for the whole scene rather than for one object: the fog and
// the water.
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

// The sea the scene stands in. Without it the picture is plain: the fog colour (or the clear
// colour) behind everything, and light that does not change with depth. With it:
//   - the water's colour behind everything and in the fog follows the view: lighter towards the
//     surface, darker towards the deep, with light shafts swaying down from the surface;
//   - light from the surface weakens with depth (absorption), and caustics play over surfaces
//     that face up near the floor;
//   - whatever lies towards the far clip fades fully into the water, so the far edge of the floor
//     and of the surface never shows as a seam at the horizon;
//   - a light wave runs outward through the water from waveOrigin for kWaveSeconds after
//     waveStart (LightWave starts it).
struct WaterSettings {
  bool enabled = false;
  float surfaceHeight = 900;   // scene units, world y of the water's surface
  float floorHeight = -1500;   // scene units, world y of the floor, where the caustics play
  float absorption = 0.0004f;  // per scene unit of depth below the surface: light keeps exp(-a × depth)
  float caustics = 0.6f;       // brightness of the caustic pattern, 0 for none
  float shafts = 0.35f;        // brightness of the light shafts, 0 for none

  // The wave of light, in game time: where and when it started (s; negative: none yet).
  Vec3 waveOrigin{0, 0, 0};
  double waveStart = -1;
  static constexpr float kWaveSpeed = 1200;    // scene units per second
  static constexpr float kWaveSeconds = 2.5f;  // until it has faded
};

class RenderSettings : public System {
 public:
  FogSettings fog;
  WaterSettings water;

  // The world's settings; a world without them is a scene error.
  static RenderSettings& of(World& world);
};

}  // namespace tf
