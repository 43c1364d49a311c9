#pragma once
// What a player sets for desktop play: sound volumes, the mouse, the window, and the keys of the
// few actions. Kept in the data folder's settings file (settings_file.h), changed in the game on
// the settings panel; the app hands them to the sound, the controls and the window.
#include <array>
#include <optional>
#include <string>

namespace tf {

// The actions a key (or mouse button) can be bound to.
enum class Action { Pause, Back, FireRight, FireLeft, Headset, Fullscreen };
inline constexpr size_t kActionCount = 6;

// Smooth edges (4× multisampling) in the window: "auto" takes them where the machine affords
// them (antialiasing.h), "on" and "off" decide for it.
enum class Antialiasing { Auto, On, Off };

struct PlayerSettings {
  static constexpr float kMinSensitivity = 0.1f, kMaxSensitivity = 5;

  float masterVolume = 1;      // 0..1, everything
  float effectsVolume = 1;     // 0..1, one-shots and clips that play once: shots, hits, kills, clicks
  float musicVolume = 1;       // 0..1, clips that loop: the music and the ambience beds
  float mouseSensitivity = 1;  // × the head's turn per pixel, kMinSensitivity..kMaxSensitivity
  bool invertLook = false;     // mouse (and the right stick) up looks down
  bool fullscreen = false;     // the window fills the screen; F11 and Alt+Enter switch it too
  Antialiasing antialiasing = Antialiasing::Auto;
  // By Action: SDL's key names ("Escape", "F8", "Space", "P"), or "Mouse Left", "Mouse Right",
  // "Mouse Middle".
  std::array<std::string, kActionCount> keys = {"Escape", "Backspace", "Mouse Left", "Mouse Right", "F8", "F11"};
  // The score server's address (http:// or https://) for the leaderboard; empty: the local one.
  // --board URL on the command line wins over it.
  std::string boardUrl;

  bool operator==(const PlayerSettings&) const = default;

  const std::string& key(Action a) const { return keys[static_cast<size_t>(a)]; }
  // Binds `key` to `action`. An action that had that key takes `action`'s old one instead: the
  // two swap, so no action is left without a key and a key does not do two things.
  void bind(Action action, const std::string& key);
};

// The name of an action in the settings file: "pause", "fire_right" ...
const char* actionName(Action action);
// The action of that name; nothing for a name no action has.
std::optional<Action> actionNamed(const std::string& name);

}  // namespace tf
