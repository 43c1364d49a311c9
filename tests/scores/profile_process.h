#pragma once
// One game process as far as its profile goes: a world with its own store on a data folder,
// logging into memory; and what the folder holds.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "scores/save_system.h"
#include "scores/utf16.h"
#include "tests/online/temp_folder.h"

namespace tf {

namespace fs = std::filesystem;

// One process: a world with its own store, logging into memory.
struct Process {
  explicit Process(const fs::path& folder, std::u16string_view fileName = u"Profile.bin")
      : world(WorldOptions{.seed = 1, .dataDir = folder.string(), .logToStderr = false}), store(SaveSystem::of(world)) {
    world.log().setCapture(true);
    store.Initialize(fileName);
  }
  explicit Process(const TempFolder& folder, std::u16string_view fileName = u"Profile.bin")
      : Process(folder.path(), fileName) {}
  std::vector<std::string> keys() const {
    std::vector<std::string> k;
    for (const SaveData& d : store.data().items) k.push_back(toUtf8(d.Key));
    return k;
  }
  std::string stored(std::u16string_view key) const {  // the value text before scrambling
    for (const SaveData& d : store.data().items)
      if (d.Key == key) return toUtf8(SaveSystem::Crypt(d.Value));
    return "<none>";
  }
  World world;
  SaveSystem& store;
};

inline std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file but the data folder's lock, which stays once a game has opened the folder.
inline std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename() != DataFolderLock::kFileName) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tf
