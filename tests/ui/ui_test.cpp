// UI: the clamped fill amount, the button's looks under pointer events, and their scene data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/data_error.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/text3d.h"
#include "engine/ui/ui_types.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

// Gives each test a world of its own and registers the UI types before any scene that names them
// is parsed.
class Ui : public ::testing::Test {
 protected:
  void SetUp() override {
    world = testing::makeWorld();
    registerUiTypes();
  }
  // A scene with the single object /Bar, whose Image takes the given text as its fields. The text
  // has to be a whole JSON object, braces included.
  std::string imageScene(const std::string& fields) {
    return R"({"scene": "S", "objects": [{"name": "Bar", "components": [{"type": "Image", "fields": )" + fields +
           "}]}]}";
  }
  std::unique_ptr<World> world;
};

// Writes each amount in two ways, by assignment in code and through scene data, and expects the
// same clamped value from both. The last case, 501.5 / 500 = 1.003, is a ratio slightly past full
// and reads as 1.
TEST_F(Ui, FillAmountIsClampedOnEveryWrite) {
  struct Case {
    float written;
    float read;
  } cases[] = {{-0.5f, 0}, {0, 0}, {0.25f, 0.25f}, {1, 1}, {1.004f, 1}, {501.5f / 500, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    Image& code = world->createObject("Code").add<Image>();
    code.fillAmount = c.written;
    EXPECT_FLOAT_EQ(code.fillAmount, c.read);

    // to_string writes six decimals, which is enough for these amounts: 0.25 becomes 0.250000.
    testing::openScene(*world, imageScene(R"({"type": "filled", "fillAmount": )" + std::to_string(c.written) + "}"));
    Image& data = world->findPath("/Bar")->require<Image>();
    EXPECT_EQ(data.type, ImageType::Filled);
    EXPECT_FLOAT_EQ(data.fillAmount, c.read);
  }
}

TEST_F(Ui, SceneDataRefusesAnUnknownImageType) {
  try {
    testing::openScene(*world, imageScene(R"({"type": "radial"})"));
    // Reached only when no error was thrown. FAIL() does not raise a DataError, so the catch below
    // cannot take it for the refusal.
    FAIL() << "the scene loaded";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find(R"(expected one of "simple", "filled")"), std::string::npos) << e.what();
  }
}

// Pointer events as plain values, so that a case can list them as data and send() can turn each
// into the button's call.
enum Pointer { Enter, Exit, LeftDown, LeftUp, RightDown, RightUp };

void send(Button& b, Pointer p) {
  switch (p) {
    case Enter: return b.pointerEnter();
    case Exit: return b.pointerExit();
    case LeftDown: return b.pointerDown(PointerButton::Left);
    case LeftUp: return b.pointerUp(PointerButton::Left);
    case RightDown: return b.pointerDown(PointerButton::Right);
    case RightUp: return b.pointerUp(PointerButton::Right);
  }
}

// Two things decide the look: whether the pointer is on the button and whether a left press is
// under way. Both give Pressed, the pointer alone Highlighted, anything else Normal. In the third
// case Exit shows Normal but keeps the press, so the next Enter shows Pressed without a new
// LeftDown; in the fourth the release outside ends it, and Enter gives Highlighted.
TEST_F(Ui, PointerEventsChangeTheButtonsLook) {
  using L = ButtonLook;
  struct Case {
    const char* name;
    std::vector<Pointer> events;
    std::vector<ButtonLook> looks;  // after each event
  } cases[] = {
      {"a click", {Enter, LeftDown, LeftUp, Exit}, {L::Highlighted, L::Pressed, L::Highlighted, L::Normal}},
      {"other pointer buttons do not press",
       {Enter, RightDown, RightUp},
       {L::Highlighted, L::Highlighted, L::Highlighted}},
      {"a press shows only while the pointer is on it",
       {Enter, LeftDown, Exit, Enter, LeftUp},
       {L::Highlighted, L::Pressed, L::Normal, L::Pressed, L::Highlighted}},
      {"a release outside ends the press",
       {Enter, LeftDown, Exit, LeftUp, Enter},
       {L::Highlighted, L::Pressed, L::Normal, L::Normal, L::Highlighted}},
      {"a press from outside", {LeftDown, Enter, LeftUp}, {L::Normal, L::Pressed, L::Highlighted}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new button for each case, so that no press or hover is carried over from the one before.
    Button& b = world->createObject(c.name).add<Button>();
    for (size_t i = 0; i < c.events.size(); ++i) {
      send(b, c.events[i]);
      EXPECT_EQ(b.look(), c.looks[i]) << "after event " << i;
    }
  }
}

TEST_F(Ui, LookTriggersUseTheConfiguredNames) {
  // The first button sets no fields and so shows the default trigger names; the second replaces
  // all three.
  testing::openScene(*world, R"({"scene": "S", "objects": [
      {"name": "Default", "components": [{"type": "Button"}]},
      {"name": "Own", "components": [{"type": "Button", "fields":
          {"normalTrigger": "Idle", "highlightedTrigger": "Glow", "pressedTrigger": "Push"}}]}]})");
  struct Case {
    const char* path;
    std::vector<std::string> triggers;  // normal, then after enter, left down, exit
  } cases[] = {{"/Default", {"Normal", "Highlighted", "Pressed", "Normal"}},
               {"/Own", {"Idle", "Glow", "Push", "Idle"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Button& b = world->findPath(c.path)->require<Button>();
    std::vector<std::string> seen{b.lookTrigger()};
    b.pointerEnter();
    seen.push_back(b.lookTrigger());
    b.pointerDown(PointerButton::Left);
    seen.push_back(b.lookTrigger());
    // The left button is still down here, yet leaving brings back the normal trigger.
    b.pointerExit();
    seen.push_back(b.lookTrigger());
    EXPECT_EQ(seen, c.triggers);
  }
}

TEST_F(Ui, AButtonThatIsNotActiveAndEnabledIgnoresPointersAndForgetsThem) {
  GameObject& o = world->createObject("B");
  Button& b = o.add<Button>();
  b.pointerEnter();
  b.pointerDown(PointerButton::Left);
  // Without a pressed button to begin with, the Normal looks below would prove nothing.
  ASSERT_EQ(b.look(), ButtonLook::Pressed);

  o.setActive(false);
  EXPECT_EQ(b.look(), ButtonLook::Normal);
  // Sent while the object is inactive. Had it been remembered, the button would come back
  // Highlighted; had the earlier press been remembered as well, Pressed.
  b.pointerEnter();
  o.setActive(true);
  EXPECT_EQ(b.look(), ButtonLook::Normal);

  // The same again with the component disabled and its object left active.
  b.setEnabled(false);
  b.pointerEnter();
  b.setEnabled(true);
  EXPECT_EQ(b.look(), ButtonLook::Normal);
}

TEST_F(Ui, PointerEventsAreToldToWatchers) {
  std::vector<Json> seen;
  world->events().setListener([&](int64_t frame, const char* kind, const Json& fields) {
    // The listener is told of other kinds of events too, so it keeps only the pointer's.
    if (std::string(kind) == "pointer-event") seen.push_back({{"frame", frame}, {"fields", fields}});
  });
  GameObject& panel = world->createObject("Panel");
  Button& b = world->createObject("Start", &panel).add<Button>();
  // One step, so that the events below carry frame 1.
  world->step(testing::kFrame);
  b.pointerEnter();
  b.pointerDown(PointerButton::Right);  // ignored, so not told
  b.pointerDown(PointerButton::Left);
  // Stops the test when an event is missing, since both entries are indexed below.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(
      seen[0],
      (Json{
          {"frame", 1},
          {"fields",
           {{"object", "/Panel/Start"}, {"pointer", "enter"}, {"look", "highlighted"}, {"trigger", "Highlighted"}}}}));
  EXPECT_EQ(seen[1]["fields"]["pointer"], "down");
  EXPECT_EQ(seen[1]["fields"]["look"], "pressed");
}

TEST_F(Ui, LabelsReadTheirTextAndColourFromSceneData) {
  testing::openScene(*world, R"({"scene": "S", "objects": [{"name": "Row", "components": [
      {"type": "Text", "fields": {"text": "SCORE: 0"}},
      {"type": "Text3D", "fields": {"text": "+50", "color": [1, 0.5, 0, 1]}}]}]})");
  GameObject& row = *world->findPath("/Row");
  EXPECT_EQ(row.require<Text>().text, "SCORE: 0");
  EXPECT_EQ(row.require<Text3D>().text, "+50");
  // These colour parts are exact in binary, so they can be compared without a tolerance.
  EXPECT_EQ(row.require<Text3D>().color, (Color{1, 0.5f, 0, 1}));
}

}  // namespace
}  // namespace tf
