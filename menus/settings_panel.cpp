/*
 * Opens a settings panel over its host and keeps its texts in step with the world's Settings.
 * OpenSettings clones the template under the host and calls `ShowOn`, which records what it hides
 * so that `Close` can bring back exactly that. Clicks that alter a value go through `change`,
 * which edits a copy of the current settings, submits it and redraws. `everyFrame` redraws only
 * when the revision or the awaited key differs from what `showValues` last recorded.
 */
#include "menus/settings_panel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/settings/settings.h"

namespace tf {

namespace {

// Steps land on whole steps, so ten clicks down from 1 reach 0 exactly.
float stepped(float value, float step, int clicks, float low, float high) {
  // The value is counted in steps, moved and rounded before it is scaled back: 0.3 with step 0.1
  // and one click down gives round(3 - 1) * 0.1 = 0.2. A value between steps lands on one too:
  // 0.37 one click up gives round(4.7) = 5 steps, 0.5. The clamp comes last, so a click at a limit
  // stays there.
  return std::clamp(std::round(value / step + static_cast<float>(clicks)) * step, low, high);
}

// Rounding keeps a volume stored a hair under a whole percent from showing one percent too low.
std::string percent(float volume) { return std::to_string(static_cast<int>(std::lround(volume * 100))) + "%"; }

std::string times(float factor) {
  char text[16];
  std::snprintf(text, sizeof text, "x%.2f", static_cast<double>(factor));
  return text;
}

void show(const Ref<Text3D>& text, const std::string& value) { text->text = value; }

std::string upper(std::string text) {
  // toupper is undefined for negative values other than EOF, so a char goes through unsigned char
  // first.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

void OpenSettings::Open() {
  GameObject& host = *Host;
  // Only an active child with a SettingsPanel counts as an open panel.
  for (const Transform* child : host.transform().children())
    if (child->object().activeSelf() && child->object().get<SettingsPanel>()) return;
  GameObject& panel = world().clone(*Panel, host.transform().position(), host.transform().rotation(), host.transform());
  SettingsPanel* settings = panel.get<SettingsPanel>();
  if (!settings) throw SceneError("the template " + Panel.name + " has no SettingsPanel on its root");
  // This needs the clone to be in place already: hiding the host's contents leaves out the panel
  // itself.
  settings->ShowOn(host, Beside);
}

void SettingsPanel::ShowOn(GameObject& host, const std::vector<Ref<GameObject>>& beside) {
  auto hide = [this](GameObject& content) {
    // The panel is a child of the host by now and must not hide itself. Inactive content is not
    // recorded, so Close does not switch on what was off before; for the same reason an object
    // that is both a child and in `beside` is recorded once.
    if (&content == &object() || !content.activeSelf()) return;
    content.setActive(false);
    hidden_.push_back(&content);
  };
  for (const Transform* child : host.transform().children()) hide(child->object());
  for (const Ref<GameObject>& other : beside) hide(*other);
}

void SettingsPanel::Close() {
  Settings::of(world()).cancelAwaitedKey();
  // Content that no longer exists by the time the panel closes is skipped.
  for (Ref<GameObject>& content : hidden_)
    if (content) content->setActive(true);
  // With the list empty, a repeated Close switches nothing on again.
  hidden_.clear();
  world().removeAtEndOfFrame(object());  // the pointer still holds the button that closed it
}

void SettingsPanel::beforeFirstFrame() { showValues(); }

void SettingsPanel::everyFrame() {
  const Settings& settings = Settings::of(world());
  // The awaited key is compared as well as the revision, so a wait that ends without a change of
  // settings still restores its row's text.
  if (settings.revision() != shown_ || settings.awaitedKey() != shownWait_) showValues();
}

void SettingsPanel::onDisabled() {
  // Without a Settings system there is no wait to cancel, so a null pointer is simply passed over.
  if (Settings* settings = world().system<Settings>()) settings->cancelAwaitedKey();
}

void SettingsPanel::showValues() {
  const Settings& settings = Settings::of(world());
  const PlayerSettings& s = settings.current();
  // Both marks are taken from the same settings as the texts below, so everyFrame stays idle until
  // something moves on.
  shown_ = settings.revision();
  shownWait_ = settings.awaitedKey();
  show(MasterVolume, percent(s.masterVolume));
  show(EffectsVolume, percent(s.effectsVolume));
  show(MusicVolume, percent(s.musicVolume));
  show(MouseSensitivity, times(s.mouseSensitivity));
  show(InvertLook, s.invertLook ? "ON" : "OFF");
  show(Fullscreen, s.fullscreen ? "ON" : "OFF");
  for (size_t a = 0; a < kActionCount; ++a) {
    // Keys is indexed by action number, so a list that is too short stops here with the name of
    // the first action left out; surplus texts are ignored.
    if (a >= Keys.size()) throw SceneError("Keys has no text for the key of " + std::string(actionName(Action(a))));
    // An empty shownWait_ equals no action, so without a wait every row shows its key.
    show(Keys[a], shownWait_ == Action(a) ? kAwaitingKey : upper(s.keys[a]));
  }
}

// `edit` is a plain function pointer, so the lambdas passed in cannot capture anything. The texts
// are redrawn from the settings in force after the change, not from `next`.
void SettingsPanel::change(void (*edit)(PlayerSettings&)) {
  Settings& settings = Settings::of(world());
  PlayerSettings next = settings.current();
  edit(next);
  settings.change(next);
  showValues();
}

void SettingsPanel::MasterUp() {
  // At full volume a click up computes 1.1 and the clamp returns it to 1.
  change([](PlayerSettings& s) { s.masterVolume = stepped(s.masterVolume, kVolumeStep, 1, 0, 1); });
}
void SettingsPanel::MasterDown() {
  change([](PlayerSettings& s) { s.masterVolume = stepped(s.masterVolume, kVolumeStep, -1, 0, 1); });
}
void SettingsPanel::EffectsUp() {
  change([](PlayerSettings& s) { s.effectsVolume = stepped(s.effectsVolume, kVolumeStep, 1, 0, 1); });
}
void SettingsPanel::EffectsDown() {
  change([](PlayerSettings& s) { s.effectsVolume = stepped(s.effectsVolume, kVolumeStep, -1, 0, 1); });
}
void SettingsPanel::MusicUp() {
  change([](PlayerSettings& s) { s.musicVolume = stepped(s.musicVolume, kVolumeStep, 1, 0, 1); });
}
void SettingsPanel::MusicDown() {
  change([](PlayerSettings& s) { s.musicVolume = stepped(s.musicVolume, kVolumeStep, -1, 0, 1); });
}
void SettingsPanel::SensitivityUp() {
  change([](PlayerSettings& s) {
    s.mouseSensitivity = stepped(s.mouseSensitivity, kSensitivityStep, 1, PlayerSettings::kMinSensitivity,
                                 PlayerSettings::kMaxSensitivity);
  });
}
void SettingsPanel::SensitivityDown() {
  change([](PlayerSettings& s) {
    s.mouseSensitivity = stepped(s.mouseSensitivity, kSensitivityStep, -1, PlayerSettings::kMinSensitivity,
                                 PlayerSettings::kMaxSensitivity);
  });
}
void SettingsPanel::ToggleInvertLook() {
  change([](PlayerSettings& s) { s.invertLook = !s.invertLook; });
}
void SettingsPanel::ToggleFullscreen() {
  change([](PlayerSettings& s) { s.fullscreen = !s.fullscreen; });
}

void SettingsPanel::ChooseKey(std::string action) {
  const std::optional<Action> chosen = actionNamed(action);
  // An unknown name throws before any wait starts.
  if (!chosen) throw SceneError("ChooseKey: no action is called \"" + action + "\"");
  Settings::of(world()).awaitKey(*chosen);
  // Redrawn here so that the row asks for a key at once, not at the next everyFrame.
  showValues();
}

void SettingsPanel::DefaultKeys() {
  // Only the keys come from a default PlayerSettings; volumes, sensitivity and toggles keep their
  // values.
  change([](PlayerSettings& s) { s.keys = PlayerSettings{}.keys; });
}

void describeSettingsPanel(Registry& types) {
  types.type<OpenSettings>("OpenSettings").TF_FIELD(Panel).TF_FIELD(Host).TF_FIELD(Beside).TF_OP(Open);
  types.type<SettingsPanel>("SettingsPanel")
      .TF_FIELD(MasterVolume)
      .TF_FIELD(EffectsVolume)
      .TF_FIELD(MusicVolume)
      .TF_FIELD(MouseSensitivity)
      .TF_FIELD(InvertLook)
      .TF_FIELD(Fullscreen)
      .TF_FIELD(Keys)
      .TF_OP(Close)
      .TF_OP(MasterUp)
      .TF_OP(MasterDown)
      .TF_OP(EffectsUp)
      .TF_OP(EffectsDown)
      .TF_OP(MusicUp)
      .TF_OP(MusicDown)
      .TF_OP(SensitivityUp)
      .TF_OP(SensitivityDown)
      .TF_OP(ToggleInvertLook)
      .TF_OP(ToggleFullscreen)
      .TF_OP(ChooseKey)
      .TF_OP(DefaultKeys);
}

}  // namespace tf
