#include "menus/menus_types.h"

#include "engine/core/type_registry.h"
#include "menus/foveation.h"
#include "menus/frame_rate_limiter.h"
#include "menus/headset_presence.h"
#include "menus/laser_pointer.h"
#include "menus/pause_panel.h"
#include "menus/pointer_button.h"
#include "menus/scene_flow.h"
#include "menus/settings_panel.h"

namespace tf {

void registerMenusTypes() {
  // Buttons first: the pointer's reference field is named after their type.
  registry()
      .type<UiButton>("UiButton")
      .field("Activate", &UiButton::Activate)
      .field("m_Button", &UiButton::m_Button)
      .field("AnimatorButton", &UiButton::AnimatorButton)
      .op("EventButtonSelect", &UiButton::EventButtonSelect)
      .op("EventButtonNormal", &UiButton::EventButtonNormal)
      .op("EventButtonPress", &UiButton::EventButtonPress)
      .op("EventButtonUnPress", &UiButton::EventButtonUnPress)
      .op("EventButtonUnPressNotActive", &UiButton::EventButtonUnPressNotActive);
  registry()
      .type<Raycaster>("Raycaster")
      .field("LaserBeamTransform", &Raycaster::LaserBeamTransform)
      .field("LaserBeamDot", &Raycaster::LaserBeamDot)
      .field("MaxLength", &Raycaster::MaxLength)
      .field("length", &Raycaster::length)
      .field("CurrentButton", &Raycaster::CurrentButton)
      .field("isPress", &Raycaster::isPress)
      .op("SetStatePointer", &Raycaster::SetStatePointer)
      .op("IfButtonPress", &Raycaster::IfButtonPress);
  registry()
      .type<PauseBack>("PauseBack")
      .field("las", &PauseBack::las)
      .field("Pause", &PauseBack::Pause)
      .field("enab", &PauseBack::enab)
      .field("push", &PauseBack::push)
      .field("GmOver", &PauseBack::GmOver)
      .field("audio", &PauseBack::audio);
  registry()
      .type<Sceneman>("Sceneman")
      .op("start", &Sceneman::start)
      .op("Restart", &Sceneman::Restart)
      .op("ClickExitMenuButton", &Sceneman::ClickExitMenuButton)
      .op("ClickExitButton", &Sceneman::ClickExitButton);
  registry().type<SceneLoad>("SceneLoad").op("LoadScene", &SceneLoad::LoadScene);
  registry().type<Dont_destroy>("Dont_destroy");
  registry()
      .type<HMDCheckMount>("HMDCheckMount")
      .field("audio", &HMDCheckMount::audio)
      .op("HandleHMDMounted", &HMDCheckMount::HandleHMDMounted)
      .op("HandleHMDUnmounted", &HMDCheckMount::HandleHMDUnmounted);
  registry().type<OpenSettings>("OpenSettings").field("Panel", &OpenSettings::Panel).field("Host", &OpenSettings::Host).op("Open", &OpenSettings::Open);
  registry()
      .type<SettingsPanel>("SettingsPanel")
      .field("MasterVolume", &SettingsPanel::MasterVolume)
      .field("EffectsVolume", &SettingsPanel::EffectsVolume)
      .field("MusicVolume", &SettingsPanel::MusicVolume)
      .field("MouseSensitivity", &SettingsPanel::MouseSensitivity)
      .field("InvertLook", &SettingsPanel::InvertLook)
      .field("Fullscreen", &SettingsPanel::Fullscreen)
      .op("Close", &SettingsPanel::Close)
      .op("MasterUp", &SettingsPanel::MasterUp)
      .op("MasterDown", &SettingsPanel::MasterDown)
      .op("EffectsUp", &SettingsPanel::EffectsUp)
      .op("EffectsDown", &SettingsPanel::EffectsDown)
      .op("MusicUp", &SettingsPanel::MusicUp)
      .op("MusicDown", &SettingsPanel::MusicDown)
      .op("SensitivityUp", &SettingsPanel::SensitivityUp)
      .op("SensitivityDown", &SettingsPanel::SensitivityDown)
      .op("ToggleInvertLook", &SettingsPanel::ToggleInvertLook)
      .op("ToggleFullscreen", &SettingsPanel::ToggleFullscreen);
  registry().type<FFR>("FFR");
  registry().type<FrameRateLimiter>("FrameRateLimiter");
}

}  // namespace tf
