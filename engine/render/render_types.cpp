#include "engine/render/render_types.h"

#include "engine/core/runner_hooks.h"
#include "engine/core/world.h"
#include "engine/data/content.h"
#include "engine/data/data_error.h"
#include "engine/data/scene_file.h"
#include "engine/render/creature_shape.h"
#include "engine/render/kill_burst.h"
#include "engine/render/light_wave.h"
#include "engine/render/material_file.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_fog.h"
#include "engine/render/scene_water.h"

namespace tf {

void registerRenderTypes() {
  registry()
      .type<Renderer>("Renderer")
      .field("materials", &Renderer::materials)
      .field("shape", &Renderer::shape)
      .field("size", &Renderer::size);
  registry()
      .type<SceneFog>("SceneFog")
      .field("fog", &SceneFog::fog)
      .field("color", &SceneFog::color)
      .field("density", &SceneFog::density);
  registry()
      .type<CreatureShape>("CreatureShape")
      .field("forward", &CreatureShape::forward)
      .field("up", &CreatureShape::up)
      .field("profile", &CreatureShape::profile)
      .field("width", &CreatureShape::width)
      .field("height", &CreatureShape::height)
      .field("tailFin", &CreatureShape::tailFin)
      .field("flatTail", &CreatureShape::flatTail)
      .field("dorsalFin", &CreatureShape::dorsalFin)
      .field("sideFins", &CreatureShape::sideFins)
      .field("eyes", &CreatureShape::eyes)
      .field("tentacles", &CreatureShape::tentacles)
      .field("tentacleLength", &CreatureShape::tentacleLength)
      .field("legs", &CreatureShape::legs)
      .field("swim", &CreatureShape::swim)
      .field("amplitude", &CreatureShape::amplitude)
      .field("waves", &CreatureShape::waves)
      .field("beat", &CreatureShape::beat)
      .field("beatPerSpeed", &CreatureShape::beatPerSpeed);
  registry().type<KillBurst>("KillBurst").field("burst", &KillBurst::burst);
  registry().type<LightWave>("LightWave");
  registry()
      .type<SceneWater>("SceneWater")
      .field("water", &SceneWater::water)
      .field("surfaceHeight", &SceneWater::surfaceHeight)
      .field("floorHeight", &SceneWater::floorHeight)
      .field("absorption", &SceneWater::absorption)
      .field("caustics", &SceneWater::caustics)
      .field("shafts", &SceneWater::shafts);

  registerAssetLoader("materials", {".json"}, [](Assets& assets, const std::string& path, const std::string&) {
    auto material = parseMaterial(readJsonFile(path), path);
    if (assets.find<Material>(material->name))
      throw DataError(path, "/material", "a second material named " + material->name);
    assets.add<Material>(material->name, material);
  });

  registerWatchGlobal("fog.density", [](World& world) -> Json {
    auto* settings = world.system<RenderSettings>();
    return settings ? Json(settings->fog.density) : Json();
  });
}

}  // namespace tf
