#pragma once
// A line of text that names the player's keys, kept up to date when they change on the settings
// panel: with the default keys, the Pattern "{pause} / {back}: pause and resume" shows as
// "Escape / Backspace: pause and resume" on the Text3D of its own object. A name in braces is an
// action as the settings file names it (engine/settings/player_settings.h).
#include <cstdint>
#include <string>

#include "engine/core/component.h"

namespace tf {

class Registry;

class KeysText : public Component {
 public:
  std::string Pattern;  // (scene data)

  void everyFrame() override;

 private:
  uint64_t shown_ = ~uint64_t{0};  // the settings' revision the text shows
};

// Pattern with each {action} replaced by that action's key in `keys`; an unknown name in
// braces is a scene error.
std::string withKeyNames(const std::string& pattern, const struct PlayerSettings& keys);

// Registers KeysText for scene data: names, configured fields, operations.
void describeKeysText(Registry& types);

}  // namespace tf
