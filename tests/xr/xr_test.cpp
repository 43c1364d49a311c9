// Headset: events to subscribed handlers in step 1, tracked poses on the rig's anchors, foveation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/runner_hooks.h"
#include "engine/xr/headset.h"
#include "engine/xr/tracked_rig.h"
#include "engine/xr/xr_types.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

// Runs a world whose headset is driven by a script. The world owns the headset and the headset its
// backend; script and headset only point at them, so they are good for as long as that world
// lives.
class Xr : public ::testing::Test {
 protected:
  void SetUp() override {
    registerXrTypes();
    freshWorld();
  }
  // Assigning the new world destroys the old one, and with it what script and headset pointed at,
  // so all three are renewed together.
  void freshWorld() {
    world = testing::makeWorld();
    auto backend = std::make_unique<ScriptedHeadset>();
    // Taken before the move below, which leaves backend empty.
    script = backend.get();
    headset = &world->addSystem(std::make_unique<Headset>(std::move(backend)));
  }
  bool apply(const char* key, const Json& value, std::string* error = nullptr) {
    return testing::applyScriptAction(*world, key, value, error);
  }
  // The name has to be a registered one, as the lookup's result is called without a check.
  Json watch(const char* name) { return (*findWatchGlobal(name))(*world); }

  std::unique_ptr<World> world;
  ScriptedHeadset* script = nullptr;
  Headset* headset = nullptr;
};

// Subscribes like the game's presence component: one handler for "on", one for "off".
struct Presence : Component {
  // Owned by the test, which has to set it before an event arrives: the handlers write through it
  // unchecked.
  std::vector<std::string>* journal = nullptr;
  std::string id = "p";
  // The subscriptions are made here and not on adding, so a test steps the world once before it
  // sends events.
  void beforeFirstFrame() override {
    Headset& h = Headset::of(world());
    h.subscribe(HeadsetEvent::Mounted, *this, &Presence::on);
    h.subscribe(HeadsetEvent::FocusAcquired, *this, &Presence::on);
    h.subscribe(HeadsetEvent::Unmounted, *this, &Presence::off);
    h.subscribe(HeadsetEvent::FocusLost, *this, &Presence::off);
  }
  void on() { journal->push_back(id + ":on"); }
  void off() { journal->push_back(id + ":off"); }
};

// The script sends mounted, unmounted, focusLost and focusAcquired, which the Presence notes as
// on, off, off, on. Disabling the component or its object does not end a subscription;
// unsubscribing or removing does, and the journal stays empty.
TEST_F(Xr, EventsReachTheHandlersSubscribedToThemUntilUnsubscribedOrRemoved) {
  enum Before { Nothing, Disable, Deactivate, Unsubscribe, Remove };
  struct Case {
    const char* name;
    Before before;
    std::vector<std::string> journal;
  } cases[] = {
      {"subscribed", Nothing, {"p:on", "p:off", "p:off", "p:on"}},
      {"disabled: still told", Disable, {"p:on", "p:off", "p:off", "p:on"}},
      {"on an inactive object: still told", Deactivate, {"p:on", "p:off", "p:off", "p:on"}},
      {"unsubscribed", Unsubscribe, {}},
      {"removed", Remove, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshWorld();
    std::vector<std::string> journal;
    GameObject& o = world->createObject("Presence");
    Presence& p = o.add<Presence>([&](Presence& p) { p.journal = &journal; });
    world->step(testing::kFrame);  // subscribes
    // Done after the step that subscribed, so each change meets a subscription that already
    // exists.
    switch (c.before) {
      case Nothing: break;
      case Disable: p.setEnabled(false); break;
      case Deactivate: o.setActive(false); break;
      case Unsubscribe: headset->unsubscribe(p); break;
      case Remove: world->removeNow(o); break;
    }
    ASSERT_TRUE(apply("headset", {"mounted", "unmounted", "focusLost", "focusAcquired"}));
    // An event that was reported again in a later frame would make the journal longer than four
    // entries.
    for (int f = 0; f < 5; ++f) world->step(testing::kFrame);  // each event once, however long it runs
    EXPECT_EQ(journal, c.journal);
    EXPECT_EQ(world->sceneErrors(), 0);
  }
}

// Freezes time from a headset handler and notes the time scale its own frame sees.
struct Freezer : Component {
  // One entry for each frame run, so the position tells which frame saw which scale.
  std::vector<float> scales;
  void beforeFirstFrame() override { Headset::of(world()).subscribe(HeadsetEvent::Unmounted, *this, &Freezer::freeze); }
  void freeze() { world().time().scale = 0; }
  void everyFrame() override { scales.push_back(world().time().scale); }
};
struct Faulty : Component {
  void beforeFirstFrame() override { Headset::of(world()).subscribe(HeadsetEvent::Unmounted, *this, &Faulty::fail); }
  // Counted by the world as a scene error; the handlers after this one still have to run.
  void fail() { throw SceneError("no audio"); }
};
struct Remover : Component {
  Ref<GameObject> victim;
  void beforeFirstFrame() override { Headset::of(world()).subscribe(HeadsetEvent::Unmounted, *this, &Remover::strike); }
  // Takes effect at once, while the event is still being handed out, so the victim's own handler
  // must be dropped before its turn.
  void strike() { world().removeNow(*victim); }
};

TEST_F(Xr, HandlersRunInStepOneAndOneFaultOrRemovalSparesTheRest) {
  world->createObject("Faulty").add<Faulty>();
  // The object is made early so that Remover can name it, but its Presence is added after
  // Remover's component: the test counts on Remover's handler coming first.
  GameObject& late = world->createObject("Late");
  world->createObject("Remover").add<Remover>().victim = &late;
  std::vector<std::string> journal;
  late.add<Presence>().journal = &journal;
  // Added last, so that its handler is reached only if the fault and the removal before it did not
  // end the round.
  Freezer& freezer = world->createObject("Freezer").add<Freezer>();
  world->step(testing::kFrame);

  apply("headset", "unmounted");
  world->step(testing::kFrame);
  // The first step runs at scale 1. In the second the event is handled before everyFrame, so that
  // same frame already notes 0.
  EXPECT_EQ(freezer.scales, (std::vector<float>{1, 0})) << "the frame of the event already runs frozen handlers";
  // The one error is Faulty's; removing a subscriber during the event adds none.
  EXPECT_EQ(world->sceneErrors(), 1);
  EXPECT_TRUE(journal.empty()) << "removed by an earlier handler of the same event";
}

// Tracked poses are local to the player, who stands at x = 10. A head at x = 0 is therefore
// expected at 10 in the world, and a right hand at 0.2 at 10.2.
TEST_F(Xr, TheRigsAnchorsFollowTheTrackedPoses) {
  testing::openScene(*world, R"({"scene": "S", "objects": [{"name": "Player", "position": [10, 0, 0],
      "components": [{"type": "TrackedRig", "fields": {"centerEyeAnchor": "/Player/CenterEyeAnchor",
                      "leftHandAnchor": "/Player/LeftHandAnchor", "rightHandAnchor": "/Player/RightHandAnchor"}}],
      "children": [{"name": "CenterEyeAnchor", "position": [0, 1.5, 0]},
                   {"name": "LeftHandAnchor", "position": [-0.3, 1, 0.2]},
                   {"name": "RightHandAnchor", "position": [0.3, 1, 0.2]}]}]})");
  Transform& eye = world->findPath("/Player/CenterEyeAnchor")->transform();
  Transform& left = world->findPath("/Player/LeftHandAnchor")->transform();
  Transform& right = world->findPath("/Player/RightHandAnchor")->transform();
  // A small tolerance, as sums such as 10 - 0.3 and the rotated direction are not exact in floats.
  auto near = [](Vec3 a, Vec3 b) { return glm::length(a - b) < 1e-4f; };

  world->step(testing::kFrame);
  EXPECT_TRUE(near(eye.position(), {10, 1.5f, 0})) << "untracked: the scene's pose stays";

  apply("headPose", {{"position", {0, 1.7, 0}}, {"rotation", {0, 90, 0}}});
  apply("rightHandPose", {{"position", {0.2, 1.2, 0.4}}});
  world->step(testing::kFrame);
  EXPECT_TRUE(near(eye.position(), {10, 1.7f, 0}));
  EXPECT_TRUE(near(eye.forward(), kRight)) << "turned a quarter to the right";
  EXPECT_TRUE(near(right.position(), {10.2f, 1.2f, 0.4f}));
  // No pose was given for the left hand, so it keeps its place in the scene: 10 - 0.3 = 9.7.
  EXPECT_TRUE(near(left.position(), {9.7f, 1, 0.2f}));

  apply("headPose", {{"position", {1, 1.7, 0}}});  // the rotation holds
  world->step(testing::kFrame);
  EXPECT_TRUE(near(eye.position(), {11, 1.7f, 0}));
  EXPECT_TRUE(near(eye.forward(), kRight));

  world->findPath("/Player")->require<TrackedRig>().setEnabled(false);
  // A driven rig would move the eye to 10 + 2 = 12; it has to stay at 11.
  apply("headPose", {{"position", {2, 1.7, 0}}});
  world->step(testing::kFrame);
  EXPECT_TRUE(near(eye.position(), {11, 1.7f, 0})) << "a disabled rig is not driven";
}

// A level that is set must show in two places: in the backend it was handed to and in the watch
// value. The watch gives it as a number, 0 before anything is set and 3 for High.
TEST_F(Xr, FoveationIsKeptAndHandedToTheBackend) {
  EXPECT_EQ(watch("xr.foveationLevel"), 0);
  EXPECT_EQ(watch("xr.foveationDynamic"), false);
  headset->setFoveationLevel(FoveationLevel::High);
  headset->setDynamicFoveation(true);
  EXPECT_EQ(script->foveationLevel, FoveationLevel::High);
  EXPECT_TRUE(script->dynamicFoveation);
  EXPECT_EQ(watch("xr.foveationLevel"), 3);
  EXPECT_EQ(watch("xr.foveationDynamic"), true);

  // Set on the world's time and not through the headset; the watch reads it from there.
  world->time().targetFrameRate = 60;
  EXPECT_EQ(watch("app.targetFrameRate"), 60);
}

struct PauseNote : Component {
  std::vector<bool> seen;
  void applicationPause(bool paused) override { seen.push_back(paused); }
};

// The world is not stepped here, so the callbacks have to come from within the action itself, and
// they reach a component that has not had its first frame.
TEST_F(Xr, TheScriptPausesAndResumesTheApplication) {
  PauseNote& note = world->createObject("N").add<PauseNote>();
  apply("appPause", true);
  apply("appPause", false);
  EXPECT_EQ(note.seen, (std::vector<bool>{true, false}));
}

TEST_F(Xr, ScriptActionsRefuseValuesThatDoNotFit) {
  struct Case {
    const char* key;
    Json value;
    // The start of the expected message; what follows it is not compared.
    const char* error;
  } cases[] = {
      {"headPose", 1, R"(expected {"position": [x, y, z], "rotation": [x, y, z]})"},
      {"leftHandPose", {{"position", {1, 2}}}, "position: "},
      {"headset", "dropped", R"(expected one of "mounted", "unmounted", "focusAcquired", "focusLost")"},
      {"headset", {"mounted", 3}, "expected one of"},
      {"appPause", "yes", "expected true (paused) or false (resumed)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::string error;
    EXPECT_FALSE(apply(c.key, c.value, &error));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
  // The list {"mounted", 3} begins with a good name, so the whole list has to be checked before
  // its first event is queued.
  EXPECT_TRUE(script->pending.empty()) << "a refused list reports none of its events";

  // A world without a headset system: the action has to refuse with a message, and the watch gives
  // null. The script and headset pointers belong to the world destroyed here and must not be used
  // from now on.
  world = testing::makeWorld();
  std::string error;
  EXPECT_FALSE(apply("headset", "mounted", &error));
  EXPECT_EQ(error, "the world's headset is not scripted");
  EXPECT_TRUE(watch("xr.foveationLevel").is_null());
}

}  // namespace
}  // namespace tf
