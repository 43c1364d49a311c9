#include "engine/render/scene_water.h"

#include "engine/core/world.h"
#include "engine/render/render_settings.h"

namespace tf {

void SceneWater::onCreate() {
  WaterSettings& w = RenderSettings::of(world()).water;
  w.enabled = water;
  w.surfaceHeight = surfaceHeight;
  w.floorHeight = floorHeight;
  w.absorption = absorption;
  w.caustics = caustics;
  w.shafts = shafts;
}

}  // namespace tf
