#pragma once
// The settings panel of the menu and of the pause panel: the player's volumes, mouse sensitivity,
// inverted look, fullscreen and keys, changed with pointer buttons like every other panel's, and
// kept in the settings file at once (engine/settings).
//
// A key row shows the action's key; a click on it waits for the next key or mouse button pressed
// in the window, which becomes the action's key (an action that had that key takes the row's old
// one: they swap). Escape gives up, and so do BACK and a pause that ends; DEFAULT KEYS brings
// every key back as the game came.
//
// OpenSettings sits in the scene beside a panel (its Host) and opens the panel template there:
// the clone becomes a child of the host, in the host's place, and the host's own contents hide
// while it shows, with the objects that stand around the host (Beside). A pause that ends hides
// it with the host; the next pause shows it again.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object_desc.h"
#include "engine/settings/player_settings.h"
#include "engine/ui/text3d.h"

namespace tf {

class Registry;

class OpenSettings : public Component {
 public:
  TemplateRef Panel;     // the settings panel, with a SettingsPanel on its root (scene data)
  Ref<GameObject> Host;  // the panel it opens on (scene data)
  // Objects around the host that the wider settings panel would stand in (the menu's
  // leaderboard and signs): hidden while it shows (scene data).
  std::vector<Ref<GameObject>> Beside;

  void Open();  // a second Open while one is up does nothing
};

class SettingsPanel : public Component {
 public:
  static constexpr float kVolumeStep = 0.1f;        // of full volume per click
  static constexpr float kSensitivityStep = 0.25f;  // per click

  static constexpr const char* kAwaitingKey = "PRESS A KEY";

  // The value texts (template data): "80%", "x1.25", "ON" / "OFF".
  Ref<Text3D> MasterVolume, EffectsVolume, MusicVolume, MouseSensitivity, InvertLook, Fullscreen;
  // The key rows' texts, by action: pause, back, fire_right, fire_left, headset, fullscreen
  // (template data): "ESCAPE", "MOUSE LEFT", or kAwaitingKey while the row waits.
  std::vector<Ref<Text3D>> Keys;

  void beforeFirstFrame() override;  // the texts show the settings in force
  void everyFrame() override;        // and follow changes made elsewhere (F11, a key pressed)
  void onDisabled() override;        // a wait for a key ends with the panel

  // Hides the host's other contents and `beside` while the panel shows; Close shows them again.
  void ShowOn(GameObject& host, const std::vector<Ref<GameObject>>& beside);
  void Close();

  void MasterUp();
  void MasterDown();
  void EffectsUp();
  void EffectsDown();
  void MusicUp();
  void MusicDown();
  void SensitivityUp();
  void SensitivityDown();
  void ToggleInvertLook();
  void ToggleFullscreen();
  // Waits for the key of the action named as in the settings file ("pause", "fire_right").
  void ChooseKey(std::string action);
  void DefaultKeys();

 private:
  void change(void (*edit)(PlayerSettings&));
  void showValues();

  std::vector<Ref<GameObject>> hidden_;  // the host's contents this panel hid
  uint64_t shown_ = ~uint64_t{0};        // the settings' revision the texts show
  std::optional<Action> shownWait_;      // the action whose row the texts show waiting
};

// Registers OpenSettings and SettingsPanel for scene data: names, configured fields, operations.
void describeSettingsPanel(Registry& types);

}  // namespace tf
