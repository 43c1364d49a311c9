/*
 * Builds the program out of the engine's modules. Registration fills the tables of asset loaders
 * and component types that scene data refers to by name. A world then gets its systems, one after
 * another in frame order, each taking over a backend passed in or a scripted, local or silent
 * replacement. The content lookup is separate from both and yields the path of the build list,
 * preferring an installed content folder to the source tree.
 */
#include "app/setup.h"

#include <filesystem>

#include "combat/combat_types.h"
#include "engine/anim/anim_types.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_types.h"
#include "engine/core/core_types.h"
#include "engine/core/data_error.h"
#include "engine/data/content.h"
#include "engine/data/data_types.h"
#include "engine/input/input_state.h"
#include "engine/input/input_types.h"
#include "engine/online/online_service.h"
#include "engine/online/online_types.h"
#include "engine/online/sqlite_online_backend.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_types.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_types.h"
#include "engine/xr/headset.h"
#include "engine/xr/xr_types.h"
#include "match/match_types.h"
#include "menus/menus_types.h"
#include "scenery/scenery_types.h"
#include "scores/scores_types.h"

namespace tf {

void registerAllTypes() {
  registerAssetLoader("clips", {".wav", ".ogg"}, [](Assets& assets, const std::string& path, const std::string& name) {
    AudioClipLoad load = openAudioClip(path, name);  // decoded when a sound card first plays it
    // A clip that fails to load becomes a DataError naming the file, so no empty asset is ever
    // stored under the name. The place is blank here; the animation loader below passes on the
    // place its own load reports.
    if (!load.clip) throw DataError(path, "", load.error);
    assets.add<AudioClip>(name, load.clip);
  });
  registerAssetLoader("animations", {".json"}, [](Assets& assets, const std::string& path, const std::string& name) {
    AnimationClipLoad load = loadAnimationClip(path, name);
    if (!load.clip) throw DataError(path, load.place, load.error);
    assets.add<AnimationClip>(name, load.clip);
  });
  registerCoreTypes();
  registerDataTypes();
  registerPhysicsTypes();
  registerAudioTypes();
  registerAnimTypes();
  registerRenderTypes();
  registerUiTypes();
  registerInputTypes();
  registerXrTypes();
  registerOnlineTypes();
  registerSceneryTypes();
  registerMatchTypes();
  registerCombatTypes();
  registerMenusTypes();
  registerScoresTypes();
}

// Takes the backends by value and moves each one into the system that will own it, so the caller
// keeps none of them.
void installHeadlessSystems(World& world, Backends b) {
  // Step 1 in this order: input first, so that headset handlers already see this frame's
  // controllers; then headset events; then online results.
  world.addSystem(std::make_unique<InputState>(b.input ? std::move(b.input) : std::make_unique<ScriptedInput>()));
  world.addSystem(std::make_unique<Headset>(b.headset ? std::move(b.headset) : std::make_unique<ScriptedHeadset>()));
  // userName and realTime matter only in this branch: a caller that passes its own online backend
  // has already settled both.
  if (!b.online)
    b.online = std::make_unique<SqliteOnlineBackend>(
        SqliteOnlineSettings{SqliteOnlineBackend::databasePathIn(world.dataDir()), b.userName, !b.realTime});
  world.addSystem(std::make_unique<OnlineService>(world, std::move(b.online)));
  world.addSystem(std::make_unique<PhysicsWorld>());
  // Colour keys of animation clips write the renderer's own material copy.
  useAnimation(world).setColorWriter([](GameObject& o, const std::string& property, Color c) {
    // An animated object without a Renderer is skipped without an error.
    if (auto* r = o.get<Renderer>()) r->setColor(property, c);
  });
  world.addSystem(std::make_unique<RenderSettings>());
  if (b.audio)
    world.addSystem(std::make_unique<AudioSystem>(std::move(b.audio)));
  else
    useHeadlessAudio(world, b.keepSoundRecords);
}

std::string installedContentDir(const std::string& executable) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // For /opt/bin/tidefire the parent is /opt/bin; a relative setting such as
  // ../share/tidefire/content then normalizes to /opt/share/tidefire/content. The folder counts
  // only if it holds build.json, and the error code turns a failed check into "" instead of an
  // exception.
  const fs::path dir = fs::path(executable).parent_path() / TIDEFIRE_INSTALLED_CONTENT;
  return fs::is_regular_file(dir / "build.json", ec) ? dir.lexically_normal().string() : std::string();
}

std::string defaultBuildList() {
  // Worked out on the first call and kept for the rest of the process. The /proc/self/exe link
  // names the running binary itself, however it was started, so neither the working directory nor
  // PATH affects the search.
  static const std::string path = [] {
    std::error_code ec;
    const std::string installed = installedContentDir(std::filesystem::read_symlink("/proc/self/exe", ec).string());
    return (installed.empty() ? std::string(TIDEFIRE_CONTENT_DIR) : installed) + "/build.json";
  }();
  return path;
}

}  // namespace tf
