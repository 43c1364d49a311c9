// The end of a match into the game-over panel, and the panel's buttons worked with the laser
// pointers: restart, back to the menu, quit; and the pause panel's way to the menu.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/text.h"
#include "match/in_zone_spawn.h"
#include "menus/pause_panel.h"
#include "scores/save_system.h"
#include "tests/menus/menu_world.h"
#include "tests/testing/stand_in_clips.h"

namespace tf {
namespace {

// The game scene: the player's rig with the match controller on its camera and a laser pointer in
// each hand (hidden), the heads-up display, the best-score keeper, the pause panel component, and
// the panel (hidden) with three buttons at z = 5: Restart at x = 0, Menu at x = 3, Quit at x = 6.
// The match starts with 42.5 points and ends after `energy` seconds of game time.
std::string gameScene(float energy) {
  // Gives the Raycaster the full paths of its own two children, so the hand argument must name the
  // anchor the pointer is placed under. The pointer starts inactive, and the hand-off is what
  // shows it.
  const auto pointer = [](const char* hand, const char* name) {
    const std::string path = "/Player/" + std::string(hand) + "/" + name;
    return R"({"name": ")" + std::string(name) + R"(", "active": false, "components": [{"type": "Raycaster",
      "fields": {"LaserBeamTransform": ")" +
           path + R"(/Beam", "LaserBeamDot": ")" + path + R"(/Dot"}}],
      "children": [{"name": "Beam"}, {"name": "Dot"}]})";
  };
  // The op is what tells the buttons apart: a click calls it on the Sceneman of /Flow. The
  // Collider on layer 5 is what the laser can hit.
  const auto button = [](const char* name, int x, const char* op) {
    return R"({"name": ")" + std::string(name) + R"(", "layer": 5, "position": [)" + std::to_string(x) +
           R"(, 0, 5], "components": [{"type": "Collider"}, {"type": "Button"},
             {"type": "UiButton", "fields": {"Activate": [{"object": "/Flow", "component": "Sceneman", "op": ")" +
           op + R"("}]}}]})";
  };
  const auto label = [](const char* name, const char* state) {
    return R"({"name": ")" + std::string(name) + R"(", "components": [{"type": "Text"}, {"type": "Animator",
      "fields": {"layers": [{"name": "Base", "states": [{"name": "Idle"}, {"name": ")" +
           state + R"("}]}]}}]})";
  };
  // Only S2 to S4 are built here; S0 and S1 are plain objects without components in the scene
  // below.
  const auto support = [](int i) {
    return R"({"name": "S)" + std::to_string(i) + R"(", "components": [{"type": "Animation", "fields": {"clip": "Swim",
      "clips": ["Swim", "Action"]}}, {"type": "AnimationSpeed", "fields": {"AnimString": "Swim"}}]})";
  };
  std::string s = R"({"scene": "Game", "objects": [
    {"name": "Player", "components": [{"type": "TrackedRig", "fields": {"centerEyeAnchor": "/Player/CenterEyeAnchor",
       "leftHandAnchor": "/Player/LeftHand", "rightHandAnchor": "/Player/RightHand"}}],
     "children": [
      {"name": "CenterEyeAnchor", "components": [
        {"type": "Camera", "fields": {"mainCamera": true}},
        {"type": "AudioSource", "fields": {"clip": "Music", "loop": true}},
        {"type": "InZoneSpawn", "fields": {"Player": "/Player", "Extensions": ["Arp"],
          "Supports": ["/Supports/S0", "/Supports/S1", "/Supports/S2", "/Supports/S3", "/Supports/S4"],
          "GettingText": "/Hud/Goal", "KillingText": "/Hud/Hits", "PointsText": "/Hud/Score",
          "Energy": "/Hud/EnergyBar", "Target": "/Hud/Aim", "Alert": "/Hud/Alert", "FadeInPanel": "/Hud/FadeIn",
          "Break": "Break", "CurrentPoints": 42.5, "MaxEnergyTime": )" +
                  std::to_string(energy) + R"(,
          "save": "/Keeper", "las": ["/Player/LeftHand/LeftPointer", "/Player/RightHand/RightPointer"],
          "pause": "/Pauser", "Pause": "/Panel"}}]},
      {"name": "LeftHand", "children": [)" +
                  pointer("LeftHand", "LeftPointer") + R"(]},
      {"name": "RightHand", "children": [)" +
                  pointer("RightHand", "RightPointer") + R"(]}]},
    {"name": "Hud", "children": [)" +
                  label("Goal", "GettingText_Anim") + "," + label("Hits", "KillText_Anim") + R"(,
      {"name": "Score", "components": [{"type": "Text"}]},
      {"name": "Best", "components": [{"type": "Text"}]},
      {"name": "EnergyBar", "components": [{"type": "Image", "fields": {"type": "filled"}}]},
      {"name": "Aim", "components": [{"type": "Image"}]},
      {"name": "Alert", "active": false},
      {"name": "FadeIn", "active": false}]},
    {"name": "Supports", "children": [{"name": "S0"}, {"name": "S1"}, )" +
                  support(2) + "," + support(3) + "," + support(4) + R"(]},
    {"name": "Board", "components": [{"type": "LeaderBoardMan"}, {"type": "Gameinfo", "fields": {"lbm": "/Board"}}]},
    {"name": "Keeper", "components": [{"type": "TestSaveGame", "fields": {"countIntText": "/Hud/Best",
      "scorefrom": "/Player/CenterEyeAnchor", "leadBoard": "/Board"}}]},
    {"name": "Pauser", "components": [{"type": "PauseBack", "fields": {"las": ["/Player/LeftHand/LeftPointer",
      "/Player/RightHand/RightPointer"], "Pause": "/Panel", "audio": "/Player/CenterEyeAnchor"}}]},
    {"name": "Flow", "components": [{"type": "Sceneman"}]},
    {"name": "Panel", "active": false, "children": [)" +
                  button("Restart", 0, "Restart") + "," + button("Menu", 3, "ClickExitMenuButton") + "," +
                  button("Quit", 6, "ClickExitButton") + "]}]}";
  return s;
}

// Comes first in the build list, so it is scene 0 and a load of the menu can be told by
// activeScene() == 0.
constexpr const char* kMenu =
    R"({"scene": "Menu", "objects": [{"name": "Flow", "components": [{"type": "Sceneman"}]}]})";

// A MenuWorld with the game scene opened as scene 1. The default 500 s of energy outlasts a test
// that must not reach the end; tests of the end pass 0.5 s, which is 36 frames at 72 per second.
struct Game : MenuWorld {
  explicit Game(float energy = 500) {
    // The clips go in before the scene opens, because its components refer to them by name.
    testing::addStandInSounds(*world, {"Music", "Arp", "Break"});
    testing::addStandInAnimations(*world, {"Swim", "Action"}, 2, WrapMode::Loop);
    scene = gameScene(energy);
    openBuildList({kMenu, scene});
    world->openScene(1);
  }
  // Runs when a test returns early from a failed ASSERT as well, and before the base class
  // releases the world it reads.
  ~Game() {  // the scene is complete: nothing in it may fail
    EXPECT_EQ(world->sceneErrors(), 0);
    for (const LogLine& line : world->log().captured())
      if (line.level == LogLevel::Error) ADD_FAILURE() << line.text;
  }
  // Looks the component up at each call, so after a restart it gives the new match's controller;
  // keep a Ref to follow the old one.
  InZoneSpawn& controller() const { return object("/Player/CenterEyeAnchor").require<InZoneSpawn>(); }
  PauseBack& pauser() const { return object("/Pauser").require<PauseBack>(); }
  // Points the right hand's pointer straight ahead from x and clicks with the right trigger.
  void clickAt(float x) {
    // Aiming gets a frame of its own before the trigger is pulled, since a trigger already held
    // when the pointer reaches a button does not press it. The click comes with the release, in
    // the third frame, so waits after clickAt count from there.
    headset->rightHand = {true, {x, 0, 0}, {1, 0, 0, 0}};
    step();
    pull(Hand::Right, 1);
    step();
    pull(Hand::Right, 0);
    step();
  }
  // Steps until the match ends; the frame of game-over detection.
  int64_t runToTheEnd() {
    while (!controller().game_over) step();
    // The frame counter has already moved on when step() returns, so the frame just run is one
    // less. The loop has no limit: the match must have an end within reach.
    return world->time().frame - 1;
  }
  std::string scene;
};

TEST(GameOverHandoff, RunsOnceInTheFrameAfterTheEndThenFreezesGameTimeTwoSecondsLater) {
  Game game(0.5f);
  game.runToTheEnd();
  // Detection shows no panel and stores no score yet; these wait for the next frame.
  EXPECT_FALSE(game.pauser().GmOver);
  EXPECT_FALSE(game.object("/Panel").activeSelf());
  EXPECT_EQ(game.object("/Hud/Best").require<Text>().text, "0");
  game.take();

  game.step();  // the hand-off
  EXPECT_TRUE(game.pauser().GmOver);
  EXPECT_EQ(game.take(), (std::vector<std::string>{"LeftPointer shown", "RightPointer shown", "Panel shown"}));
  EXPECT_EQ(game.object("/Hud/Best").require<Text>().text, "42") << "the result went to the keeper";
  // The 42.5 points of the scene arrive as the whole number 42, both on screen and in the save.
  EXPECT_EQ(SaveSystem::of(*game.world).GetInt(u"cubeCount"), 42);
  EXPECT_EQ(game.world->log().count("Data Saved to LB"), 1);

  game.controller().CurrentPoints = 80;  // a second hand-off would store this
  // At 72 frames per second two seconds are 144 frames: 143 here leave the time scale at 1 and the
  // next step sets it to 0.
  game.run(143);
  EXPECT_EQ(game.world->time().scale, 1) << "1.986 s after the hand-off";
  game.step();
  EXPECT_EQ(game.world->time().scale, 0);
  const float spawnTime = game.controller().SpawnTime;
  game.run(100);
  EXPECT_EQ(game.controller().SpawnTime, spawnTime) << "game time stands still";
  EXPECT_EQ(game.object("/Hud/Best").require<Text>().text, "42");
  EXPECT_EQ(SaveSystem::of(*game.world).GetInt(u"cubeCount"), 42);
  for (const std::string& line : game.take()) EXPECT_EQ(line.find("shown"), std::string::npos) << line;

  game.input->state.start = true;  // the pause buttons are ignored now
  game.run(3);
  EXPECT_TRUE(game.object("/Panel").activeSelf());
  EXPECT_EQ(game.world->time().scale, 0);
}

TEST(GameOverPanel, RestartWithThePointerLoadsAFreshMatch) {
  Game game(0.5f);
  game.runToTheEnd();
  // The hand-off takes the first of these frames and the freeze falls due 144 later, in frame 145,
  // so 200 is enough.
  game.run(200);  // handed off and frozen
  ASSERT_EQ(game.world->time().scale, 0);
  // Bound to the old match's component: the scene index stays 1 over a restart, so the end of this
  // component is what shows the reload.
  Ref<InZoneSpawn> ended(&game.controller());

  game.clickAt(0);
  EXPECT_EQ(game.world->time().scale, 1) << "at once";
  game.run(143);
  EXPECT_TRUE(ended) << "the frozen match runs for the two seconds";
  game.step();
  EXPECT_FALSE(ended);
  EXPECT_EQ(game.world->activeScene(), 1);
  EXPECT_FALSE(game.controller().game_over);
  EXPECT_FALSE(game.pauser().GmOver);
  EXPECT_FALSE(game.object("/Panel").activeSelf());
  game.step();
  EXPECT_FLOAT_EQ(game.controller().EnergyTime, 0.5f - testing::kFrame) << "a new match's energy drains";
}

TEST(GameOverPanel, QuitWithThePointerEndsTheApplicationTwoSecondsLater) {
  Game game(0.5f);
  game.runToTheEnd();
  game.run(200);
  game.clickAt(6);
  // The two seconds count from the release at the end of clickAt: 143 frames fall one short of
  // 144.
  game.run(143);
  EXPECT_FALSE(game.world->quitRequested());
  game.step();
  EXPECT_TRUE(game.world->quitRequested());
}

// The hand-off's freeze falls due while a click's two seconds are still running: the change
// completes instead of waiting for good at time scale 0.
TEST(GameOverPanel, AClickInTheTwoSecondsBeforeTheFreezeStillCompletes) {
  struct Case {
    const char* button;
    float x;
    // A plain function pointer is enough, as the checks capture nothing. Restart cannot be told by
    // the scene index, so it looks for a SpawnTime under 1, as in a match that has just begun.
    bool (*done)(World&);
  } cases[] = {
      {"Restart", 0,
       [](World& w) { return w.findPath("/Player/CenterEyeAnchor")->require<InZoneSpawn>().SpawnTime < 1; }},
      {"Menu", 3, [](World& w) { return w.activeScene() == 0; }},
      {"Quit", 6, [](World& w) { return w.quitRequested(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Game game(0.5f);
    game.runToTheEnd();
    game.run(72);  // one second after the hand-off
    game.clickAt(c.x);
    // Counting from the end of the match, the hand-off is frame 1 and the click ends in frame 75,
    // so the freeze is due in frame 145 and the change in frame 219.
    game.run(144);  // the freeze falls due on the way
    EXPECT_TRUE(c.done(*game.world));
    EXPECT_EQ(game.world->time().scale, 1);
  }
}

TEST(PausePanel, GoingToTheMenuRunsTheMatchUnderThePanelUntilTheMenuLoads) {
  Game game;
  game.step();
  game.input->state.start = true;
  game.step();
  // Start is held for one frame to open the panel, and let go so that later frames see no further
  // press.
  game.input->state.start = false;
  ASSERT_EQ(game.world->time().scale, 0);
  ASSERT_TRUE(game.object("/Panel").activeSelf());

  game.clickAt(3);
  EXPECT_EQ(game.world->time().scale, 1);
  const float energy = game.controller().EnergyTime;
  game.run(100);
  EXPECT_LT(game.controller().EnergyTime, energy) << "the match runs again";
  EXPECT_TRUE(game.object("/Panel").activeSelf());
  EXPECT_TRUE(game.object("/Player/CenterEyeAnchor").require<AudioSource>().isPaused());
  // With the 100 frames above this makes 144, the two seconds after the click.
  game.run(44);
  EXPECT_EQ(game.world->activeScene(), 0);
  // findPath gives null for a missing object, where object() would throw.
  EXPECT_EQ(game.world->findPath("/Panel"), nullptr);
}

}  // namespace
}  // namespace tf
