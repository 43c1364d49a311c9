#include "app/setup.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_types.h"
#include "engine/core/core_types.h"
#include "engine/data/content.h"
#include "engine/data/data_error.h"
#include "engine/data/data_types.h"
#include "engine/input/input_backend.h"
#include "engine/input/input_state.h"
#include "engine/input/input_types.h"
#include "engine/online/online_types.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_types.h"
#include "engine/ui/ui_types.h"
#include "engine/xr/headset.h"
#include "engine/xr/headset_backend.h"
#include "engine/xr/xr_types.h"
#include "match/match_types.h"
#include "menus/menus_types.h"
#include "scenery/scenery_types.h"

namespace tf {

void registerAllTypes() {
  registerAssetLoader("clips", {".wav", ".ogg"}, [](Assets& assets, const std::string& path, const std::string& name) {
    AudioClipLoad load = loadAudioClip(path, name);
    if (!load.clip) throw DataError(path, "", load.error);
    assets.add<AudioClip>(name, load.clip);
  });
  registerCoreTypes();
  registerDataTypes();
  registerAudioTypes();
  registerRenderTypes();
  registerUiTypes();
  registerInputTypes();
  registerXrTypes();
  registerOnlineTypes();
  registerSceneryTypes();
  registerMatchTypes();
  registerMenusTypes();
}

void installHeadlessSystems(World& world) {
  // Input first, so that headset handlers already see this frame's controllers.
  world.addSystem(std::make_unique<InputState>(std::make_unique<ScriptedInput>()));
  world.addSystem(std::make_unique<Headset>(std::make_unique<ScriptedHeadset>()));
  world.addSystem(std::make_unique<RenderSettings>());
  useHeadlessAudio(world);
}

std::string defaultBuildList() { return std::string(TIDEFIRE_CONTENT_DIR) + "/build.json"; }

}  // namespace tf
