/*
 * Makes the rendering part known to the engine in one call: component types go into the registry,
 * followed by a loader for material files and a watchable fog value. The loader parses a file and
 * stores the result under the name written inside it.
 */
#include "engine/render/render_types.h"

#include "engine/core/data_error.h"
#include "engine/core/runner_hooks.h"
#include "engine/core/world.h"
#include "engine/data/content.h"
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
  describeRenderer(registry());
  describeSceneFog(registry());
  describeCreatureShape(registry());
  describeKillBurst(registry());
  describeLightWave(registry());
  describeSceneWater(registry());

  registerAssetLoader("materials", {".json"}, [](Assets& assets, const std::string& path, const std::string&) {
    auto material = parseMaterial(readJsonFile(path), path);
    // Materials are keyed by the name in the document, not by the file name, so two files can
    // claim the same one. Checking before add lets the error carry the second file's path.
    if (assets.find<Material>(material->name))
      throw DataError(path, "/material", "a second material named " + material->name);
    assets.add<Material>(material->name, material);
  });

  registerWatchGlobal("fog.density", [](World& world) -> Json {
    auto* settings = world.system<RenderSettings>();
    // A world without render settings yields JSON null here, where RenderSettings::of would throw,
    // so the value can be watched in any scene.
    return settings ? Json(settings->fog.density) : Json();
  });
}

}  // namespace tf
