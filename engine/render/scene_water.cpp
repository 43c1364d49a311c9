/*
 * Copies a scene's water fields once, at creation, into the settings the world shares, and
 * registers the same six fields for scene data.
 */
#include "engine/render/scene_water.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/render_settings.h"

namespace tf {

void SceneWater::onCreate() {
  WaterSettings& w = RenderSettings::of(world()).water;
  // The other values are written even when this is false.
  w.enabled = water;
  w.surfaceHeight = surfaceHeight;
  w.floorHeight = floorHeight;
  w.absorption = absorption;
  w.caustics = caustics;
  w.shafts = shafts;
}

void describeSceneWater(Registry& types) {
  types.type<SceneWater>("SceneWater")
      .TF_FIELD(water)
      .TF_FIELD(surfaceHeight)
      .TF_FIELD(floorHeight)
      .TF_FIELD(absorption)
      .TF_FIELD(caustics)
      .TF_FIELD(shafts);
}

}  // namespace tf
