#pragma once
// The settings panel of the menu and of the pause panel: the player's volumes, mouse sensitivity,
// inverted look and fullscreen, changed with pointer buttons like every other panel's, and kept
// in the settings file at once (engine/settings). Keys are bound in the file itself.
//
// OpenSettings sits in the scene beside a panel (its Host) and opens the panel template there:
// the clone becomes a child of the host, in the host's place, and the host's own contents hide
// while it shows. A pause that ends hides it with the host; the next pause shows it again.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object_desc.h"
#include "engine/ui/text3d.h"

namespace tf {

class Registry;

struct PlayerSettings;

class OpenSettings : public Component {
 public:
  TemplateRef Panel;     // the settings panel, with a SettingsPanel on its root (scene data)
  Ref<GameObject> Host;  // the panel it opens on (scene data)

  void Open();  // a second Open while one is up does nothing
};

class SettingsPanel : public Component {
 public:
  static constexpr float kVolumeStep = 0.1f;        // of full volume per click
  static constexpr float kSensitivityStep = 0.25f;  // per click

  // The value texts (template data): "80%", "x1.25", "ON" / "OFF".
  Ref<Text3D> MasterVolume, EffectsVolume, MusicVolume, MouseSensitivity, InvertLook, Fullscreen;

  void beforeFirstFrame() override;  // the texts show the settings in force
  void everyFrame() override;        // and follow changes made elsewhere (F11)

  // Hides the host's other contents while the panel shows; Close shows them again.
  void ShowOn(GameObject& host);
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

 private:
  void change(void (*edit)(PlayerSettings&));
  void showValues();

  std::vector<Ref<GameObject>> hidden_;  // the host's contents this panel hid
  uint64_t shown_ = ~uint64_t{0};        // the settings' revision the texts show
};

// Registers OpenSettings and SettingsPanel for scene data: names, configured fields, operations.
void describeSettingsPanel(Registry& types);

}  // namespace tf
