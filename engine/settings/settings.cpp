/*
 * Keeps one PlayerSettings per world, created and read from disk at the first Settings::of. Each
 * real change goes through change(), which takes the new values, raises the revision and writes
 * the file; a failed write is logged, but the new values stay in force.
 */
#include "engine/settings/settings.h"

#include <cstdio>
#include <filesystem>

#include "engine/core/world.h"
#include "engine/settings/settings_file.h"

namespace tf {

Settings& Settings::of(World& world) {
  if (auto* s = world.system<Settings>()) return *s;
  return world.addSystem(std::make_unique<Settings>(world));
}

Settings::Settings(World& world) : world_(world), path_(world.dataDir() + "/" + kFileName) {
  SettingsRead read = readSettingsFile(path_);
  current_ = read.settings;
  readError_ = read.error;
  if (!readError_.empty()) world_.log().warning("settings: " + readError_ + "; the default settings are used");
}

void Settings::change(const PlayerSettings& next) {
  if (next == current_) return;
  current_ = next;
  ++revision_;
  std::error_code ec;
  std::filesystem::create_directories(world_.dataDir(), ec);  // a first start may find no folder yet
  // Tried only once, at the first change after a refused read, so later changes do not replace the
  // .broken copy.
  if (!readError_.empty() && !brokenFileAside_) {
    std::filesystem::rename(path_, path_ + ".broken", ec);
    brokenFileAside_ = true;
  }
  writeError_ = writeSettingsFile(path_, current_);
  if (!writeError_.empty()) world_.log().error("settings: " + writeError_);
}

void Settings::bindAwaitedKey(const std::string& key) {
  if (!awaited_) return;
  // Binds on a copy so that change() can see a difference; choosing the key the action already has
  // ends the wait without a write.
  PlayerSettings next = current_;
  next.bind(*awaited_, key);
  awaited_.reset();
  change(next);
}

}  // namespace tf
