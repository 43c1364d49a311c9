// The animation controller: triggers and transitions, restarting a state, and its layers as
// scene data.
#include <gtest/gtest.h>

#include "engine/anim/anim_types.h"
#include "engine/anim/animator.h"
#include "engine/core/data_error.h"
#include "tests/anim/anim_fixture.h"

namespace tf {
namespace {

using testing::kFrame;

// A button's looks: any look on its trigger; "Pressed" only from "Highlighted".
const char* const kButtonScene = R"({"scene": "Menu", "objects": [{"name": "Start", "components": [
    {"type": "Animator", "fields": {"layers": [{"name": "Base", "default": "Normal",
      "states": [{"name": "Normal", "clip": "Rest"}, {"name": "Highlighted", "clip": "Lift"}, {"name": "Pressed", "clip": "Lift", "speed": 2}],
      "transitions": [{"trigger": "Normal", "to": "Normal"}, {"trigger": "Highlighted", "to": "Highlighted", "fade": 0.5},
                      {"from": "Highlighted", "trigger": "Pressed", "to": "Pressed"}]}]}}]}]})";

// The base holds the world; the Animator stays owned by its object there, so the pointer is good
// only as long as this struct lives. Both clips are made before the scene opens because a state
// that names an unknown clip is refused on loading. Their heights, 0 and 4, let a fade be read
// from the object's y.
struct Button : AnimWorld {
  Animator* animator = nullptr;
  Button() {
    registerAnimTypes();
    slide("Rest", 10, "loop", /*y=*/0);
    slide("Lift", 10, "hold", /*y=*/4);
    testing::openScene(*world, kButtonScene);
    animator = &world->find("Start")->require<Animator>();
  }
};

TEST(Animator, TriggersMoveTheLayerAlongItsTransitions) {
  struct Step {
    // Set together before the frame's single step, so several triggers in one entry compete for
    // the same transition.
    std::vector<const char*> triggers;  // set in this frame
    const char* state;                  // current afterwards
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  // In the last case both triggers are set in "Normal". The "Pressed" transition needs
  // "Highlighted" as its source, so "Highlighted" is taken, and the empty second step shows that
  // the unused "Pressed" did not wait for the next frame.
  const Case cases[] = {
      {"starts in its default state", {{{}, "Normal"}}},
      {"select, press, release", {{{"Highlighted"}, "Highlighted"}, {{"Pressed"}, "Pressed"}, {{"Normal"}, "Normal"}}},
      {"a trigger no transition from here takes is dropped, not kept for later",
       {{{"Pressed"}, "Normal"}, {{"Highlighted"}, "Highlighted"}, {{}, "Highlighted"}}},
      {"a trigger nobody uses changes nothing", {{{"Disabled"}, "Normal"}}},
      {"one transition per frame: the first listed that fits",
       {{{"Pressed", "Highlighted"}, "Highlighted"}, {{}, "Highlighted"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case, so no state or trigger carries over from the one before.
    Button b;
    for (const Step& s : c.steps) {
      for (const char* t : s.triggers) b.animator->setTrigger(t);
      b.world->step(kFrame);
      EXPECT_EQ(b.animator->currentState(), s.state);
    }
  }
}

// Frames are 1/72 s here: the fade of 0.5 s takes 36 of them.
TEST(Animator, TransitionStartsItsTargetFromTheBeginningAndCrossFades) {
  Button b;
  // Lets "Normal" run for 0.5 s first, so that a clock carried over into the next state would
  // show.
  testing::run(*b.world, 36);
  EXPECT_NEAR(b.animator->stateTime(), 36 * kFrame, 1e-4);
  b.animator->setTrigger("Highlighted");
  testing::run(*b.world, 18);  // half the fade
  // 18 frames and not 54: the target's clock starts at 0 and already counts the frame that took
  // the transition.
  EXPECT_NEAR(b.animator->stateTime(), 18 * kFrame, 1e-4);
  // 0.25 s into a fade of 0.5 s the weights are equal, so y lies midway between 0 and 4.
  EXPECT_NEAR(b.animator->object().transform().localPosition.y, 2, 0.01f);
  testing::run(*b.world, 18);
  EXPECT_NEAR(b.animator->object().transform().localPosition.y, 4, 1e-4);
  // Works only because the layer is in "Highlighted" by now. 36 frames are 0.5 s of game time,
  // which speed 2 turns into 1 s of state time.
  b.animator->setTrigger("Pressed");
  testing::run(*b.world, 36);
  EXPECT_NEAR(b.animator->stateTime(), 1.0f, 1e-4);  // this state's speed is 2
}

TEST(Animator, RestartStatePlaysTheFirstLayerThatHasItFromItsBeginning) {
  AnimWorld w;
  w.slide("Pop", 1, "once");
  registerAnimTypes();
  // "Pulse" lists another state ahead of GettingText_Anim and enters it only by the restart.
  // "Late" has it as its sole state and plays it from the start, so its clock tells whether a
  // restart reached too far.
  testing::openScene(*w.world, R"({"scene": "Game", "objects": [{"name": "GettingText", "components": [
      {"type": "Animator", "fields": {"layers": [
        {"name": "Base", "states": [{"name": "Idle"}]},
        {"name": "Pulse", "states": [{"name": "Idle"}, {"name": "GettingText_Anim", "clip": "Pop"}]},
        {"name": "Late", "states": [{"name": "GettingText_Anim", "clip": "Pop"}]}]}}]}]})");
  Animator& a = w.world->find("GettingText")->require<Animator>();
  std::vector<std::string> seen;
  // Keeps each event as its kind, a space and its fields as JSON, so the comparison at the end
  // covers order, number and content.
  w.world->events().setListener(
      [&](int64_t, const char* kind, const Json& f) { seen.push_back(kind + (" " + f.dump())); });

  a.restartState("GettingText_Anim");
  testing::run(*w.world, 30);
  EXPECT_EQ(a.currentState(1), "GettingText_Anim");
  EXPECT_EQ(a.currentState(2), "GettingText_Anim");
  EXPECT_NEAR(a.stateTime(1), 30 * kFrame, 1e-4);
  a.restartState("GettingText_Anim");  // again, while it plays: back to its beginning
  // One step separates the layers: the restarted one stands at 1 frame, the untouched one at 30 +
  // 1.
  w.world->step(kFrame);
  EXPECT_NEAR(a.stateTime(1), kFrame, 1e-4);
  EXPECT_NEAR(a.stateTime(2), 31 * kFrame, 1e-4);  // only the first layer that has the state
  EXPECT_EQ(a.currentState(0), "Idle");

  // A state that no layer has and an index past the last layer (there are 0 to 2) both throw. The
  // failed restart reports no event, as the list below still has just two entries.
  EXPECT_THROW(a.restartState("KillText_Anim"), SceneError);
  EXPECT_THROW(a.currentState(3), SceneError);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      R"(animator-restart {"layer":1,"object":"/GettingText","state":"GettingText_Anim"})",
                      R"(animator-restart {"layer":1,"object":"/GettingText","state":"GettingText_Anim"})"}));
}

TEST(Animator, SceneDataRefusesLayersThatDoNotHoldTogether) {
  struct Case {
    const char* layer;
    // A part of the message, with the path to the entry at fault; the indexes in it count from 0,
    // so the second state is states[1].
    const char* error;
  };
  const Case cases[] = {
      {R"({"states": []})", "states: expected a list of one state or more"},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "states[1]: a second state named A"},
      {R"({"states": [{"name": "A", "clip": "Nowhere"}]})", "states[0]: clip: no animation clip named Nowhere"},
      {R"({"states": [{"name": "A"}], "default": "B"})", "default: no state named B"},
      {R"({"states": [{"name": "A"}], "transitions": [{"trigger": "Go", "to": "B"}]})",
       "transitions[0]: to: no state named B"},
      {R"({"states": [{"name": "A"}], "transitions": [{"to": "A"}]})", "transitions[0]: trigger: expected a name"},
      {R"({"states": [{"name": "A"}], "transitions": [{"trigger": "Go", "to": "A", "fade": -1}]})",
       "transitions[0]: fade: expected a length of 0 s or more"},
      {R"({"states": [{"name": "A", "loop": true}]})", "states[0]: unknown entry \"loop\""},
  };
  registerAnimTypes();
  for (const Case& c : cases) {
    AnimWorld w;
    // The case's text becomes the single element of "layers"; the rest of the scene is valid, so
    // an error can come only from the layer.
    const std::string scene =
        std::string(
            R"({"scene": "S", "objects": [{"name": "O", "components": [{"type": "Animator", "fields": {"layers": [)") +
        c.layer + "]}}]}]}";
    // Loading has to throw. A scene that is accepted is recorded as a failure without leaving the
    // loop, so the remaining cases still run.
    try {
      testing::openScene(*w.world, scene);
      ADD_FAILURE() << "accepted " << c.layer;
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace tf
