/*
 * Sets up a run in a fixed order of types, world, log and content, so that lines logged while
 * assets and scenes load already go where GameLog sends them.
 */
#include "app/game_world.h"

#include "app/setup.h"
#include "engine/data/content.h"
#include "engine/data/scene_file.h"

namespace tf {

namespace {

constexpr const char* kController = "/Player/CenterEyeAnchor";
constexpr size_t kGameScene = 1;

// Types first: the world's systems and its content look them up.
WorldOptions registeredWorldOptions(const GameOptions& o, const std::string& dataDir) {
  // Runs inside the initializer of world_, the first member built, and so before the World
  // constructor.
  registerAllTypes();
  return WorldOptions{.seed = o.seed, .dataDir = dataDir};
}
}  // namespace

void loadGame(World& world, const GameOptions& o) {
  const BuildList list = readBuildList(defaultBuildList());
  loadAssets(world, list);
  auto scenes = loadScenes(world, list);
  // A build list with a single scene has no index 1, and --quick then changes nothing.
  if (o.quick && scenes.size() > kGameScene)
    setSceneField(*scenes[kGameScene], kController, "InZoneSpawn", 0, "MaxEnergyTime", kQuickEnergyTime,
                  world.assets());
  world.setBuildList({scenes.begin(), scenes.end()});
}

GameWorld::GameWorld(const GameOptions& o, const std::string& dataDir)
    : world_(registeredWorldOptions(o, dataDir)), log_(world_, o.verbose) {
  loadGame(world_, o);
}

}  // namespace tf
