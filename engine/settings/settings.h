#pragma once
// The world's player settings, read from the data folder's settings file when first used and
// written back at every change. Those who apply them (sound, controls, window) watch revision().
//
//   Settings& s = Settings::of(world);
//   PlayerSettings next = s.current();
//   next.musicVolume = 0.5f;
//   s.change(next);   // written to the file at once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/system.h"
#include "engine/settings/player_settings.h"

namespace tf {

class World;

// The store takes no frame step; it is a system so that the world keeps it for its lifetime.
class Settings : public System {
 public:
  static constexpr const char* kFileName = "Settings.txt";

  // The world's settings, read from its data folder on first use.
  static Settings& of(World& world);
  explicit Settings(World& world);

  const PlayerSettings& current() const { return current_; }
  uint64_t revision() const { return revision_; }  // counts the changes

  // Takes `next` (a same one changes nothing) and writes the file. A file that was refused at the
  // start is first moved aside beside it as Settings.txt.broken, so the player's edits are kept.
  void change(const PlayerSettings& next);

  // Choosing a key on the settings panel: the panel waits for the next key press to become
  // `action`'s key (a second wait replaces the first); the window hands the press to
  // bindAwaitedKey. Where no keyboard plays (a headset), the wait ends only when cancelled.
  void awaitKey(Action action) { awaited_ = action; }
  void cancelAwaitedKey() { awaited_.reset(); }
  const std::optional<Action>& awaitedKey() const { return awaited_; }
  // Ends the wait: `key` (a name isBindableKey takes) becomes the awaited action's key, swapped
  // with the action that had it (PlayerSettings::bind), and is written like every change.
  void bindAwaitedKey(const std::string& key);

  const std::string& path() const { return path_; }
  // Why the file was refused when it was read ("" when it was fine or not there); the defaults
  // are in force then.
  const std::string& readError() const { return readError_; }
  const std::string& writeError() const { return writeError_; }  // of the last change

 private:
  World& world_;
  std::string path_;
  PlayerSettings current_;
  uint64_t revision_ = 0;
  std::string readError_;
  std::string writeError_;
  bool brokenFileAside_ = false;
  std::optional<Action> awaited_;
};

}  // namespace tf
