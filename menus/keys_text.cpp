/*
 * Builds a line of text from a pattern and the player's current keys. Each frame compares the
 * settings' revision with the one last shown, so no string is built while the settings stay the
 * same.
 */
#include "menus/keys_text.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/settings/settings.h"
#include "engine/ui/text3d.h"

namespace tf {

std::string withKeyNames(const std::string& pattern, const PlayerSettings& keys) {
  std::string text;
  size_t at = 0;
  for (size_t open; (open = pattern.find('{', at)) != std::string::npos;) {
    const size_t close = pattern.find('}', open);
    // An opening brace without a closing one ends the search; the rest is copied as it stands,
    // brace included.
    if (close == std::string::npos) break;
    const std::string name = pattern.substr(open + 1, close - open - 1);
    const std::optional<Action> action = actionNamed(name);
    if (!action) throw SceneError("KeysText: no action is called \"" + name + "\"");
    text += pattern.substr(at, open - at) + keys.key(*action);
    // For "{back}: go", open is 0 and close is 5, so the scan goes on at 6, the colon.
    at = close + 1;
  }
  return text + pattern.substr(at);
}

void KeysText::everyFrame() {
  const Settings& settings = Settings::of(world());
  if (settings.revision() == shown_) return;
  // Stored before the text is built, so a pattern that throws is not tried again until the
  // revision changes.
  shown_ = settings.revision();
  object().require<Text3D>().text = withKeyNames(Pattern, settings.current());
}

void describeKeysText(Registry& types) { types.type<KeysText>("KeysText").TF_FIELD(Pattern); }

}  // namespace tf
