#pragma once
// The content of the game: a build list file naming the scenes (index 0 the menu, 1 the game) and
// the asset folders, loaded into a world's assets before the first scene opens.
//
//   {"scenes": ["scenes/menu.json", "scenes/game.json"],
//    "assets": {"clips": "clips", "animations": "animations", "templates": "templates"}}
//
// Paths are relative to the build list file. Each asset kind has a loader, registered by the
// module that owns the kind; "templates" is built in. Every file is checked as it loads: the
// first fault throws DataError naming the file.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace tf {

// Loads one asset file into `assets` under `name` (the file name without its extension).
using AssetLoader = std::function<void(Assets& assets, const std::string& path, const std::string& name)>;
void registerAssetLoader(std::string kind, std::vector<std::string> extensions, AssetLoader loader);

struct BuildList {
  std::vector<std::string> scenes;                          // scene files, by build index
  std::vector<std::pair<std::string, std::string>> assets;  // kind, folder
};

BuildList readBuildList(const std::string& path);  // DataError on failure

// Loads every asset folder of the build list, then checks and stores its scenes in the world's
// build list.
void loadContent(World& world, const std::string& buildListPath);
// Loads the asset folders of a build list only (a scenario run of a single scene file uses them).
void loadAssets(World& world, const BuildList& list);
// Reads and checks the build list's scenes against the world's assets, for a caller that adjusts
// them (overrides of configured fields) before World::setBuildList.
std::vector<std::shared_ptr<SceneDesc>> loadScenes(const World& world, const BuildList& list);

}  // namespace tf
