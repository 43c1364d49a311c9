/*
 * Turns a build list file into a world's loaded assets and its checked scenes. The list is read
 * first, then the asset folders are loaded, and the scenes come last because their references are
 * checked against those assets. Loaders sit in one table shared by registration, checking and
 * loading, so a kind must be registered before a build list naming it is read. A DataError thrown
 * midway leaves the assets added so far in the world.
 */
#include "engine/data/content.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/core/data_error.h"
#include "engine/data/scene_file.h"

namespace fs = std::filesystem;

namespace tf {

namespace {

struct LoaderEntry {
  std::vector<std::string> extensions;
  AssetLoader load;
};

// Built on first use, so a registration that runs during static initialisation elsewhere still
// finds a constructed table.
std::map<std::string, LoaderEntry, std::less<>>& loaders() {
  static std::map<std::string, LoaderEntry, std::less<>> instance;
  return instance;
}

// Lists one folder without entering its subfolders. Extensions are compared exactly, dot and case
// included: ".json" takes "a.json" but not "a.JSON".
std::vector<fs::path> filesIn(const fs::path& folder, const std::vector<std::string>& extensions) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw DataError(folder.string(), "", "expected an asset folder");
  // A failing step sets ec and ends the loop, so the test after it turns a half-read folder into
  // an error instead of a short list.
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code entryError;
    if (!it->is_regular_file(entryError)) continue;
    const std::string ext = it->path().extension().string();
    if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end()) files.push_back(it->path());
  }
  if (ec) throw DataError(folder.string(), "", "cannot list the asset folder: " + ec.message());
  // A stable order, whatever the file system does: by name (one folder's paths differ only there,
  // so their text orders them as the paths do, without splitting them into parts).
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
  return files;
}

}  // namespace

void registerAssetLoader(std::string kind, std::vector<std::string> extensions, AssetLoader loader) {
  // Registering a kind again replaces its earlier entry.
  loaders()[std::move(kind)] = {std::move(extensions), std::move(loader)};
}

BuildList readBuildList(const std::string& path) {
  const Json doc = readJsonFile(path);
  const fs::path base = fs::path(path).parent_path();
  BuildList list;
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
    throw DataError(path, "/scenes", "expected a list of scene files");
  for (size_t i = 0; i < doc["scenes"].size(); ++i) {
    const Json& s = doc["scenes"][i];
    if (!s.is_string()) throw DataError(path, "/scenes/" + std::to_string(i), "expected a scene file name");
    // With the list at "data/build.json", "scenes/menu.json" becomes "data/scenes/menu.json"; an
    // absolute name replaces the base.
    list.scenes.push_back((base / s.get<std::string>()).string());
  }
  if (auto a = doc.find("assets"); a != doc.end()) {
    if (!a->is_object()) throw DataError(path, "/assets", "expected an object of asset folders by kind");
    for (auto it = a->begin(); it != a->end(); ++it) {
      if (!it->is_string()) throw DataError(path, "/assets/" + it.key(), "expected a folder name");
      // "templates" has no entry in the table, as loadAssets handles that kind itself.
      if (it.key() != "templates" && !loaders().count(it.key()))
        throw DataError(path, "/assets/" + it.key(), "unknown asset kind");
      list.assets.emplace_back(it.key(), (base / it->get<std::string>()).string());
    }
  }
  return list;
}

void loadAssets(World& world, const BuildList& list) {
  Assets& assets = world.assets();
  std::vector<std::shared_ptr<Template>> templates;
  for (auto& [kind, folder] : list.assets) {
    if (kind == "templates") {
      for (const fs::path& file : filesIn(folder, {".json"})) {
        auto t = parseTemplateShape(readJsonFile(file.string()), file.string());
        // The name comes from the file's "template" member, so two differently named files can
        // still clash.
        if (assets.find<Template>(t->name))
          throw DataError(file.string(), "/template", "a second template named " + t->name);
        assets.add<Template>(t->name, t);
        templates.push_back(t);
      }
      continue;
    }
    // The kind must be registered: readBuildList refuses others, and the look-up is dereferenced
    // here without a test.
    const LoaderEntry& loader = loaders().find(kind)->second;
    for (const fs::path& file : filesIn(folder, loader.extensions))
      loader.load(assets, file.string(), file.stem().string());
  }
  // Field values last: templates may name each other and any other asset.
  for (auto& t : templates) checkTemplateFields(*t, assets);
}

std::vector<std::shared_ptr<SceneDesc>> loadScenes(const World& world, const BuildList& list) {
  std::vector<std::shared_ptr<SceneDesc>> scenes;
  for (const std::string& file : list.scenes) scenes.push_back(loadSceneFile(file, world.assets()));
  return scenes;
}

void loadContent(World& world, const std::string& buildListPath) {
  const BuildList list = readBuildList(buildListPath);
  loadAssets(world, list);
  auto scenes = loadScenes(world, list);
  // Reached only when every scene has parsed, so a faulty scene leaves the world's build list as
  // it was.
  world.setBuildList({scenes.begin(), scenes.end()});
}

}  // namespace tf
