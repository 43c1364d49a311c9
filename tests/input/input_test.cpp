// Input: levels from the backend become the frame's held / went-down / went-up queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/runner_hooks.h"
#include "engine/input/input_state.h"
#include "engine/input/input_types.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

// Drives InputState through the same script actions a scenario uses and checks what it answers
// frame by frame. An action only sets a level on the scripted backend; the next world step reads
// the levels, and InputState compares them with the frame before to tell presses and releases. A
// test must therefore apply first, then step, then query. Levels persist until another action
// changes them.
class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    registerInputTypes();
    freshWorld();
  }
  void freshWorld() {
    world = testing::makeWorld();
    auto backend = std::make_unique<ScriptedInput>();
    // Taken before the move, which leaves the unique_ptr empty. The world owns InputState, which
    // owns the backend, so both plain pointers are good only as long as this world and are
    // replaced together with it.
    script = backend.get();
    input = &world->addSystem(std::make_unique<InputState>(std::move(backend)));
  }
  bool apply(const char* key, const Json& value, std::string* error = nullptr) {
    return testing::applyScriptAction(*world, key, value, error);
  }
  std::unique_ptr<World> world;
  ScriptedInput* script = nullptr;
  InputState* input = nullptr;
};

// One frame's answers for one button: held, went down, went up.
struct Edge {
  // Down is true only on the first held frame and up only on the first released one, so a press
  // lasting two frames reads as down, held, up.
  bool held, down, up;
  bool operator==(const Edge&) const = default;
};
// Lets gtest print an Edge in a failure, for example {110} for a button that has just gone down.
std::ostream& operator<<(std::ostream& os, const Edge& e) { return os << "{" << e.held << e.down << e.up << "}"; }

Edge edgeOf(const InputState& input, ControllerButton b) { return {input.held(b), input.wentDown(b), input.wentUp(b)}; }

TEST_F(Input, ButtonsAreHeldWentDownAndWentUpAcrossFrames) {
  // A trigger counts as held from 0.5 upward: the levels 0.49, 0.5, 1.0, 0.7, 0.2 give off, down,
  // held, held, up.
  constexpr Edge off{false, false, false}, down{true, true, false}, held{true, false, false}, up{false, false, true};
  struct Case {
    const char* name;
    std::vector<Json> levels;  // per frame, set before it through the script
    const char* action;
    ControllerButton button;
    std::vector<Edge> edges;
  } cases[] = {
      {"start",
       {false, true, true, false, false, true},
       "startButton",
       ControllerButton::Start,
       {off, down, held, up, off, down}},
      {"back", {true, false, true}, "backButton", ControllerButton::Back, {down, up, down}},
      {"the left trigger is the primary button from half way",
       {0.0, 0.49, 0.5, 1.0, 0.7, 0.2, 0.0},
       "leftIndexTrigger",
       ControllerButton::PrimaryIndexTrigger,
       {off, off, down, held, held, up, off}},
      {"the right trigger is the secondary button",
       {1.0, 0.0, 0.6},
       "rightIndexTrigger",
       ControllerButton::SecondaryIndexTrigger,
       {down, up, down}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A button still held at the end of one case would make the next one start as held instead of
    // down.
    freshWorld();
    for (size_t f = 0; f < c.levels.size(); ++f) {
      ASSERT_TRUE(apply(c.action, c.levels[f]));
      world->step(testing::kFrame);
      EXPECT_EQ(edgeOf(*input, c.button), c.edges[f]) << "frame " << f;
    }
  }
}

TEST_F(Input, TriggerValuesAreAnalogAndTheHandsAreApart) {
  apply("leftIndexTrigger", 0.1);
  apply("rightIndexTrigger", 0.75);
  world->step(testing::kFrame);
  EXPECT_FLOAT_EQ(input->indexTrigger(Hand::Left), 0.1f);
  EXPECT_FLOAT_EQ(input->indexTrigger(Hand::Right), 0.75f);
  // The same reading serves both queries: 0.1 is a valid analog value yet too small to press the
  // button, while 0.75 is past half way.
  EXPECT_FALSE(input->held(ControllerButton::PrimaryIndexTrigger));
  EXPECT_TRUE(input->held(ControllerButton::SecondaryIndexTrigger));
}

// Records what the frame's input says, from its every-frame handler.
struct Reader : Component {
  std::vector<bool> pressed;
  // Asks during the frame, not after it, so the result shows whether input was read before the
  // handlers ran.
  void everyFrame() override { pressed.push_back(InputState::of(world()).wentDown(ControllerButton::Start)); }
};

TEST_F(Input, HandlersSeeTheFramesInputAlsoWhileTimeStandsStill) {
  Reader& reader = world->createObject("R").add<Reader>();
  // Stops game time, but frames still go on: the handler runs three times and sees the press
  // exactly once, in the second.
  world->time().scale = 0;
  world->step(testing::kFrame);
  apply("startButton", true);
  world->step(testing::kFrame);
  world->step(testing::kFrame);
  EXPECT_EQ(reader.pressed, (std::vector<bool>{false, true, false}));
}

TEST_F(Input, KeysGoDownOnceWhileHeld) {
  std::vector<bool> downs;
  for (bool held : {true, true, false, true}) {
    // The braces make the JSON object {"A": true}, which names a key and its level.
    apply("keys", {{"A", held}});
    world->step(testing::kFrame);
    downs.push_back(input->keyWentDown(Key::A));
    EXPECT_EQ(input->keyHeld(Key::A), held);
    EXPECT_FALSE(input->keyWentDown(Key::Space));
  }
  EXPECT_EQ(downs, (std::vector<bool>{true, false, false, true}));
}

TEST_F(Input, MouseAxesHoldUntilChanged) {
  apply("mouseX", 0.5);
  apply("mouseY", -2);
  std::vector<float> xs, ys;
  for (int f = 0; f < 3; ++f) {
    // Only the third frame changes an axis, so the first two show that a value is kept, not
    // cleared after each read.
    if (f == 2) apply("mouseX", 0);
    world->step(testing::kFrame);
    xs.push_back(input->axis("Mouse X"));
    ys.push_back(input->axis("Mouse Y"));
  }
  EXPECT_EQ(xs, (std::vector<float>{0.5f, 0.5f, 0}));
  EXPECT_EQ(ys, (std::vector<float>{-2, -2, -2}));
  // An unknown axis name throws instead of reading as zero.
  EXPECT_THROW(input->axis("Horizontal"), SceneError);
}

TEST_F(Input, ScriptActionsRefuseValuesThatDoNotFit) {
  struct Case {
    const char* key;
    Json value;
    const char* error;
  } cases[] = {
      {"leftIndexTrigger", 1.5, "expected a trigger value from 0 to 1"},
      {"rightIndexTrigger", "pulled", "expected a trigger value from 0 to 1"},
      {"startButton", 1, "expected true (held) or false"},
      {"keys", "A", R"(expected keys and whether they are held, {"A": true})"},
      {"keys", {{"Shift", true}}, "no key named Shift"},
      {"keys", {{"A", 1}}, "A: expected true (held) or false"},
      {"mouseY", Json::array(), "expected a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::string error;
    EXPECT_FALSE(apply(c.key, c.value, &error));
    EXPECT_EQ(error, c.error);
  }

  // A backend other than ScriptedInput. Script actions must be refused with it, just as in a world
  // with no input system at all, which is tried first.
  struct Desk : InputBackend {
    void read(RawInput&) override {}
  };
  // Replaces the fixture's world, so the script and input pointers set up earlier must not be used
  // from here on.
  world = testing::makeWorld();
  std::string error;
  EXPECT_FALSE(apply("startButton", true, &error));
  EXPECT_EQ(error, "the world's input is not scripted");
  world->addSystem(std::make_unique<InputState>(std::make_unique<Desk>()));
  EXPECT_FALSE(apply("startButton", true, &error));
  EXPECT_EQ(error, "the world's input is not scripted");
}

TEST_F(Input, TriggerChangesAreToldToWatchers) {
  std::vector<Json> seen;
  // Keeps one kind of event, with its frame number, and ignores whatever else the world reports.
  world->events().setListener([&](int64_t frame, const char* kind, const Json& fields) {
    if (std::string(kind) == "controller-trigger") seen.push_back({{"frame", frame}, {"fields", fields}});
  });
  apply("rightIndexTrigger", 1.0);
  world->step(testing::kFrame);
  world->step(testing::kFrame);  // unchanged: nothing told
  apply("rightIndexTrigger", 0.0);
  apply("leftIndexTrigger", 0.25);
  world->step(testing::kFrame);
  // Frame 1 is missing because nothing changed. In frame 2 the left hand comes first although the
  // right was set first, so the order follows the hands, not the script. The values 1.0, 0.25 and
  // 0.0 are exact in binary, so comparing for equality holds.
  EXPECT_EQ(seen, (std::vector<Json>{{{"frame", 0}, {"fields", {{"hand", "right"}, {"value", 1.0}}}},
                                     {{"frame", 2}, {"fields", {{"hand", "left"}, {"value", 0.25}}}},
                                     {{"frame", 2}, {"fields", {{"hand", "right"}, {"value", 0.0}}}}}));
}

}  // namespace
}  // namespace tf
