// The settings panel of the game's own content, worked with the laser pointer as a player would:
// opened from the menu and from the pause panel, its buttons change the settings and the file at
// once, a key row takes the next key pressed in the window, and BACK brings the panel it opened
// on back.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/setup.h"
#include "engine/data/content.h"
#include "engine/render_gl/desktop_aim.h"
#include "engine/render_gl/desktop_controls.h"
#include "engine/settings/settings.h"
#include "engine/settings/settings_file.h"
#include "engine/ui/text3d.h"
#include "engine/xr/tracked_rig.h"
#include "menus/settings_panel.h"
#include "tests/menus/menu_world.h"
#include "tests/testing/window_events.h"

namespace tf {
namespace {

namespace fs = std::filesystem;
using testing::key;
using testing::mouseButton;

struct ContentWorld : MenuWorld {
  static std::string folder() {
    return (fs::temp_directory_path() / ("tidefire-settings-panel-" + std::to_string(::getpid()) + "-" +
                                         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
        .string();
  }
  ContentWorld() : MenuWorld(folder()) {
    fs::remove_all(world->dataDir());
    loadContent(*world, defaultBuildList());
  }
  ~ContentWorld() { fs::remove_all(world->dataDir()); }

  // Points the right hand's laser at the button, pulls the trigger and lets it go. The left
  // hand's laser points at the floor: a trigger clicks whatever either laser is on.
  void click(const std::string& path) {
    GameObject& button = object(path);
    const TrackedRig* rig = nullptr;
    for (Component* c : world->components())
      if (auto* r = dynamic_cast<TrackedRig*>(c); r && r->isActiveAndEnabled()) rig = r;
    ASSERT_NE(rig, nullptr);
    const Transform& space = rig->transform();
    const Vec3 hand = rig->rightHandAnchor->transform().position();
    const Quat inverse = glm::inverse(space.rotation());
    headset->rightHand = {true, inverse * (hand - space.position()),
                          glm::normalize(inverse * lookRotation(button.transform().position() - hand))};
    headset->leftHand = {true, Vec3{-0.2f, 1, 0}, lookRotation(Vec3{0, -1, 0.01f})};
    run(3);
    pull(Hand::Right, 1);
    run(2);
    pull(Hand::Right, 0);
    run(2);
  }
  // A press of the start button: pause, or resume.
  void pressStart() {
    input->state.start = true;
    run(2);
    input->state.start = false;
    run(1);
  }
  std::string text(const std::string& path) { return object(path).get<Text3D>()->text; }
  bool shown(const std::string& path) { return world->findPath(path) && object(path).activeInHierarchy(); }
};

TEST(SettingsPanel, FromTheMenuItsButtonsChangeTheSettingsAndTheFile) {
  ContentWorld w;
  w.world->openScene(0);
  w.run(2);
  w.click("/MenuPanel/SettingsButton");
  ASSERT_TRUE(w.shown("/MenuPanel/SettingsPanel"));
  EXPECT_FALSE(w.shown("/MenuPanel/StartButton")) << "the menu's own buttons hide behind it";
  EXPECT_FALSE(w.shown("/Leaderboard")) << "and so does what stands beside the menu";
  EXPECT_EQ(w.text("/MenuPanel/SettingsPanel/MasterVolume/Value"), "100%");
  EXPECT_EQ(w.text("/MenuPanel/SettingsPanel/Fullscreen/Switch/Label"), "OFF");

  for (int i = 0; i < 3; ++i) w.click("/MenuPanel/SettingsPanel/MasterVolume/Down");
  w.click("/MenuPanel/SettingsPanel/MouseSensitivity/Up");
  w.click("/MenuPanel/SettingsPanel/Fullscreen/Switch");
  EXPECT_EQ(w.text("/MenuPanel/SettingsPanel/MasterVolume/Value"), "70%");
  EXPECT_EQ(w.text("/MenuPanel/SettingsPanel/MouseSensitivity/Value"), "x1.25");
  EXPECT_EQ(w.text("/MenuPanel/SettingsPanel/Fullscreen/Switch/Label"), "ON");
  const SettingsRead file = readSettingsFile(Settings::of(*w.world).path());
  EXPECT_EQ(file.error, "");
  EXPECT_FLOAT_EQ(file.settings.masterVolume, 0.7f) << "written at once";
  EXPECT_FLOAT_EQ(file.settings.mouseSensitivity, 1.25f);
  EXPECT_TRUE(file.settings.fullscreen);

  w.click("/MenuPanel/SettingsPanel/BackButton");
  EXPECT_EQ(w.world->findPath("/MenuPanel/SettingsPanel"), nullptr);
  EXPECT_TRUE(w.shown("/MenuPanel/StartButton"));
  EXPECT_TRUE(w.shown("/MenuPanel/Background"));
  EXPECT_TRUE(w.shown("/Leaderboard"));
  EXPECT_EQ(w.world->sceneErrors(), 0);
}

// The window's side of a frame: what the world shows reaches the controls, the events come in.
void windowFrame(ContentWorld& w, DesktopControls& controls, const std::vector<SDL_Event>& events) {
  followTheWorld(controls, *w.world, {1280, 720});
  for (const SDL_Event& e : events) controls.handle(e);
  w.run(1);
}

TEST(SettingsPanel, AKeyRowTakesTheNextKeyOrButtonPressedAndAKeyTakenSwaps) {
  ContentWorld w;
  DesktopControls controls;
  w.world->openScene(0);
  w.run(2);
  w.click("/MenuPanel/SettingsButton");
  const std::string rows = "/MenuPanel/SettingsPanel/Key_";
  auto keyText = [&](const char* action) { return w.text(rows + action + "/Key/Label"); };
  auto choose = [&](const char* action, const std::vector<SDL_Event>& events) {
    w.click(rows + action + "/Key");
    EXPECT_EQ(keyText(action), SettingsPanel::kAwaitingKey) << action;
    windowFrame(w, controls, {});  // the controls hear of the wait before the player's press
    windowFrame(w, controls, events);
    windowFrame(w, controls, {});
  };
  EXPECT_EQ(keyText("pause"), "ESCAPE");
  EXPECT_EQ(keyText("fire_right"), "MOUSE LEFT");

  choose("pause", {key(SDLK_p), key(SDLK_p, false)});
  EXPECT_EQ(keyText("pause"), "P");
  EXPECT_EQ(readSettingsFile(Settings::of(*w.world).path()).settings.key(Action::Pause), "P") << "written at once";

  // Backspace is the back key's: the two swap, so no action is left without a key.
  choose("pause", {key(SDLK_BACKSPACE)});
  EXPECT_EQ(keyText("pause"), "BACKSPACE");
  EXPECT_EQ(keyText("back"), "P");

  // Escape gives up and plays nothing: no pause.
  choose("back", {key(SDLK_ESCAPE)});
  EXPECT_EQ(keyText("back"), "P");
  RawInput now;
  controls.readInput(now);
  EXPECT_FALSE(now.start);

  // A mouse button is a key too; F8 pressed as a choice does not take the headset off.
  choose("fire_left", {mouseButton(true, SDL_BUTTON_MIDDLE)});
  choose("fullscreen", {key(SDLK_F8)});
  EXPECT_EQ(keyText("fire_left"), "MOUSE MIDDLE");
  EXPECT_EQ(keyText("fullscreen"), "F8");
  EXPECT_EQ(keyText("headset"), "F11");
  HeadsetFrame frame;
  controls.pollHeadset(frame);
  EXPECT_TRUE(frame.events.empty());

  const PlayerSettings kept = readSettingsFile(Settings::of(*w.world).path()).settings;
  EXPECT_EQ(kept.key(Action::Pause), "Backspace");
  EXPECT_EQ(kept.key(Action::Back), "P");
  EXPECT_EQ(kept.key(Action::FireLeft), "Mouse Middle");
  EXPECT_EQ(kept.key(Action::Fullscreen), "F8");
  EXPECT_EQ(kept.key(Action::Headset), "F11");

  w.click("/MenuPanel/SettingsPanel/BackButton");
  EXPECT_EQ(w.text("/Controls/Line4"), "Backspace / P: pause and resume") << "the menu's sign names the keys";
  EXPECT_EQ(w.text("/Controls/Line7"), "F11: headset off and on");
  w.click("/MenuPanel/SettingsButton");
  w.click("/MenuPanel/SettingsPanel/DefaultKeysButton");
  EXPECT_EQ(Settings::of(*w.world).current().keys, PlayerSettings{}.keys);
  EXPECT_EQ(keyText("pause"), "ESCAPE");
  EXPECT_EQ(w.world->sceneErrors(), 0);
}

TEST(SettingsPanel, FromThePausePanelItStaysWithThePanel) {
  ContentWorld w;
  w.world->openScene(1);
  w.run(10);
  w.pressStart();
  ASSERT_TRUE(w.shown("/Player/PausePanel"));
  w.click("/Player/PausePanel/SettingsButton");
  ASSERT_TRUE(w.shown("/Player/PausePanel/SettingsPanel"));
  EXPECT_FALSE(w.shown("/Player/PausePanel/RestartButton"));
  EXPECT_EQ(w.world->time().scale, 0) << "the match stays paused";
  w.click("/Player/PausePanel/SettingsPanel/MusicVolume/Down");
  EXPECT_FLOAT_EQ(Settings::of(*w.world).current().musicVolume, 0.9f);

  w.click("/Player/PausePanel/SettingsPanel/Key_pause/Key");
  ASSERT_TRUE(Settings::of(*w.world).awaitedKey());
  w.pressStart();  // resume: the settings go with the panel, and so does the wait for a key
  EXPECT_FALSE(w.shown("/Player/PausePanel/SettingsPanel"));
  EXPECT_FALSE(Settings::of(*w.world).awaitedKey());
  w.pressStart();  // and come back with it
  EXPECT_TRUE(w.shown("/Player/PausePanel/SettingsPanel"));
  w.click("/Player/PausePanel/SettingsPanel/BackButton");
  EXPECT_TRUE(w.shown("/Player/PausePanel/RestartButton"));
  EXPECT_EQ(w.world->sceneErrors(), 0);
}

}  // namespace
}  // namespace tf
