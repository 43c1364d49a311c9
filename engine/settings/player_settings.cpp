/*
 * Maps actions to their settings-file names and back, and swaps keys between actions. The name
 * table is indexed by Action, so its order must follow the enum.
 */
#include "engine/settings/player_settings.h"

namespace tf {

const char* actionName(Action action) {
  static const char* const names[kActionCount] = {"pause", "back", "fire_right", "fire_left", "headset", "fullscreen"};
  return names[static_cast<size_t>(action)];
}

std::optional<Action> actionNamed(const std::string& name) {
  for (size_t a = 0; a < kActionCount; ++a)
    if (name == actionName(static_cast<Action>(a))) return static_cast<Action>(a);
  return std::nullopt;
}

void PlayerSettings::bind(Action action, const std::string& key) {
  // A copy, since the slot is overwritten below. With the default keys, binding Pause to F8 gives
  // Headset Escape.
  const std::string old = keys[static_cast<size_t>(action)];
  for (std::string& other : keys)
    if (other == key) other = old;
  keys[static_cast<size_t>(action)] = key;
}

}  // namespace tf
