// The controllers and the head through the runtime: triggers fire and pulse the right hand, the
// aim pose carries the hand and its laser pointer, and the headset coming off freezes the game.
#include <utility>

#include <glm/gtx/quaternion.hpp>

#include "engine/core/world.h"
#include "engine/input/input_state.h"
#include "match/in_zone_spawn.h"
#include "tests/xr_openxr/headset_fixture.h"

namespace tf {
namespace {

using testing::HeadsetRun;

constexpr const char* kRightTrigger = "/user/hand/right/input/trigger/value";
constexpr const char* kRightAim = "/user/hand/right/input/aim/pose";

// An aim pose at `from` pointing at `to`, both in the game's axes, written in OpenXR's (-z ahead).
Json aimAt(Vec3 from, Vec3 to) {
  const glm::vec3 direction = glm::normalize(glm::vec3(to.x - from.x, to.y - from.y, -(to.z - from.z)));
  const glm::quat turn = glm::rotation(glm::vec3(0, 0, -1), direction);
  return {{"position", {from.x, from.y, -from.z}}, {"orientation", {turn.x, turn.y, turn.z, turn.w}}};
}

TEST(HeadsetControllers, ARightTriggerPulledFiresTheRightBlasterAndPulsesThatHand) {
  HeadsetRun run;
  run.at(10)["inputs"][kRightTrigger] = 1.0;
  run.at(40)["inputs"][kRightTrigger] = 0.0;
  run.at(60)["exit"] = true;
  run.play();
  ASSERT_EQ(run.summary.startError, "");

  int bullets = 0;
  for (const HeadsetRun::Event& e : run.eventsOf("cloned")) bullets += e.fields["template"] == "Bullet";
  EXPECT_EQ(bullets, 3) << "30 frames of 1/72 s held: shots on the 8th, 16th and 24th";
  const std::vector<Json> pulses = run.with("haptic");
  ASSERT_EQ(pulses.size(), 3u) << "one pulse per shot, reaching the runtime";
  for (const Json& p : pulses) {
    EXPECT_EQ(p["haptic"], "right");
    EXPECT_TRUE(p["bound"]) << "the haptic action is bound to the right hand's output";
    EXPECT_FLOAT_EQ(p["amplitude"].get<float>(), 0.3f);
    EXPECT_NEAR(p["duration"].get<double>(), 0.02, 1e-6);
  }
  EXPECT_EQ(run.eventsOf("haptic").size(), 3u) << "and the engine tells its watchers of each";
}

TEST(HeadsetControllers, TheStartBackAndAButtonsReachTheGame) {
  struct Case {
    const char* input;  // on the emulated Touch controllers
    bool (*held)(const InputState&);
  } cases[] = {
      {"/user/hand/left/input/menu/click", [](const InputState& i) { return i.held(ControllerButton::Start); }},
      {"/user/hand/right/input/b/click", [](const InputState& i) { return i.held(ControllerButton::Back); }},
      {"/user/hand/right/input/a/click", [](const InputState& i) { return i.keyHeld(Key::A); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    HeadsetRun run;
    run.at(10)["inputs"][c.input] = true;
    run.at(20)["inputs"][c.input] = false;
    run.at(30)["exit"] = true;
    int heldFrames = 0;
    run.eachFrame = [&](World& world) { heldFrames += c.held(InputState::of(world)); };
    run.play();
    ASSERT_EQ(run.summary.startError, "");
    EXPECT_EQ(heldFrames, 10);
  }
}

TEST(HeadsetControllers, TheAimPoseCarriesTheHandAndItsPointerClicksStart) {
  HeadsetRun run;
  const Vec3 hand{0.3f, 1.2f, 0.4f}, startButton{0.45f, 1.8f, 3};  // the menu panel's start button
  run.at(5)["inputs"][kRightAim] = aimAt(hand, startButton);
  run.at(30)["inputs"][kRightTrigger] = 1.0;
  run.at(40)["inputs"][kRightTrigger] = 0.0;
  // Then the controller drops out of tracking somewhere else: the hand stays where it was seen.
  run.at(60)["inputs"][kRightAim] = {{"position", {1, 1, 1}}, {"tracked", false}};
  run.at(260)["exit"] = true;  // the start button loads the game two seconds after its click
  Vec3 handSeen{0, 0, 0};
  int scene = -1;
  run.eachFrame = [&](World& world) {
    if (GameObject* anchor = world.findPath("/MenuRig/RightHandAnchor")) handSeen = anchor->transform().position();
    scene = world.activeScene();
  };
  run.play();
  ASSERT_EQ(run.summary.startError, "");
  EXPECT_NEAR(handSeen.x, hand.x, 1e-4f);
  EXPECT_NEAR(handSeen.y, hand.y, 1e-4f);
  EXPECT_NEAR(handSeen.z, hand.z, 1e-4f);
  EXPECT_EQ(scene, 1) << "the game scene opened";
  EXPECT_FALSE(run.eventsOf("scene-load").empty());
}

TEST(HeadsetControllers, AMatchFromTheMenuToTheGameOverPanel) {
  HeadsetRun run;
  const Vec3 hand{0.3f, 1.2f, 0.4f}, startButton{0.45f, 1.8f, 3};
  run.at(5)["inputs"][kRightAim] = aimAt(hand, startButton);
  run.at(30)["inputs"][kRightTrigger] = 1.0;
  run.at(40)["inputs"][kRightTrigger] = 0.0;
  run.at(700)["exit"] = true;
  bool matchOver = false, panelShown = false, shortened = false;
  run.eachFrame = [&](World& world) {
    GameObject* anchor = world.findPath("/Player/CenterEyeAnchor");
    InZoneSpawn* match = anchor ? anchor->get<InZoneSpawn>() : nullptr;
    if (!match) return;
    if (!std::exchange(shortened, true)) match->MaxEnergyTime = match->EnergyTime = 3;  // s: a short match, no kills
    matchOver = matchOver || match->game_over;
    const GameObject* panel = world.findPath("/Player/PausePanel");
    panelShown = panelShown || (match->game_over && panel && panel->activeInHierarchy());
  };
  run.play();
  ASSERT_EQ(run.summary.startError, "");
  EXPECT_TRUE(matchOver);
  EXPECT_TRUE(panelShown) << "the game-over panel with its buttons for the laser pointers";
  EXPECT_EQ(run.summary.matches.size(), 1u);
}

TEST(HeadsetControllers, TheHeadFollowsTheViewAboveTheFloorOrAStandingEyeHeightAboveTheStart) {
  struct Case {
    bool stage;
    float eyeHeight;  // of the game's camera, m
  } cases[] = {
      {true, 1.8f},   // the stage's floor: where the runtime has the head
      {false, 1.7f},  // no floor: the start (at 1.7 m in this runtime) becomes a standing eye height, 1.6 m, plus the
                      // 0.1 m risen since
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    HeadsetRun run;
    run.script["stage"] = c.stage;
    run.at(5)["head"] = {{"position", {0.2, 1.8, -0.5}}};
    run.at(20)["exit"] = true;
    Vec3 eye{0, 0, 0};
    run.eachFrame = [&](World& world) {
      if (GameObject* anchor = world.findPath("/MenuRig/CenterEyeAnchor")) eye = anchor->transform().position();
    };
    run.play();
    ASSERT_EQ(run.summary.startError, "");
    EXPECT_NEAR(eye.x, 0.2f, 1e-4f);
    EXPECT_NEAR(eye.y, c.eyeHeight, 1e-4f);
    EXPECT_NEAR(eye.z, 0.5f, 1e-4f) << "OpenXR's -z ahead is the game's +z";
  }
}

TEST(HeadsetControllers, TakingTheHeadsetOffFreezesTheGameAndPuttingItOnResumes) {
  struct Case {
    const char* name;
    bool userPresence;  // else the runtime's focus stands for the headset being worn
    const char* off;
    const char* on;
  } cases[] = {
      {"user presence", true, "presence", "presence"},
      {"focus alone", false, "focus", "focus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadsetRun run;
    run.script["userPresence"] = c.userPresence;
    run.at(30)[c.off] = false;
    run.at(90)[c.on] = true;
    run.at(120)["exit"] = true;
    std::vector<float> scales;
    run.eachFrame = [&](World& world) { scales.push_back(world.time().scale); };
    run.play();
    ASSERT_EQ(run.summary.startError, "");
    ASSERT_GT(scales.size(), 100u);
    EXPECT_EQ(scales[20], 1);
    EXPECT_EQ(scales[60], 0) << "off: the game stands still";
    EXPECT_EQ(scales[110], 1) << "on again: it runs";
    // Without user presence the focus stands for both: "focus lost" and "taken off" come together,
    // and the presence component answers each.
    std::vector<std::string> presence;
    for (const std::string& l : run.logLines)
      if ((l == "Mount" || l == "Unmount") && (presence.empty() || presence.back() != l)) presence.push_back(l);
    ASSERT_GE(presence.size(), 3u);
    EXPECT_EQ(presence[presence.size() - 3], "Unmount");
    EXPECT_EQ(presence[presence.size() - 2], "Mount");
    EXPECT_EQ(presence.back(), "Unmount") << "the session's end";
  }
}

}  // namespace
}  // namespace tf
