// The autoplay player sees what a player sees and answers with controller input only.
#include <gtest/gtest.h>

#include "app/setup.h"
#include "engine/autoplay/autoplay.h"
#include "engine/input/input_state.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/xr/headset.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

// This is one element of a scene's object list, spliced into the JSON of each test. The anchor
// paths must match the children's names, because Bot::aim looks the hands up by the same paths.
constexpr const char* kRig = R"(
  {"name": "Player", "components": [{"type": "TrackedRig", "fields": {"centerEyeAnchor": "/Player/CenterEyeAnchor",
     "leftHandAnchor": "/Player/LeftHandAnchor", "rightHandAnchor": "/Player/RightHandAnchor"}}],
   "children": [{"name": "CenterEyeAnchor"}, {"name": "LeftHandAnchor"}, {"name": "RightHandAnchor"}]})";

// A world whose input and headset both come from one Autoplay, so what the player sees and what it
// presses belong together. The world is declared first because the Autoplay is built on a
// reference to it, and the systems are in place before the scene opens.
struct Bot {
  std::unique_ptr<World> world = testing::makeWorld();
  std::unique_ptr<Autoplay> autoplay;

  explicit Bot(const std::string& scenes, int matches = 1) {
    registerAllTypes();
    autoplay = std::make_unique<Autoplay>(*world, AutoplaySettings{.matches = matches});
    world->addSystem(std::make_unique<InputState>(autoplay->makeInputBackend()));
    world->addSystem(std::make_unique<Headset>(autoplay->makeHeadsetBackend()));
    world->addSystem(std::make_unique<RenderSettings>());
    testing::openScene(*world, scenes);
  }
  float trigger(Hand h) { return InputState::of(*world).indexTrigger(h); }
  // Takes the anchor's object name, such as RightHandAnchor, not a full path.
  Vec3 aim(const char* hand) { return world->findPath(std::string("/Player/") + hand)->transform().forward(); }
};

TEST(Autoplay, AimsBothHandsAtVisibleTargetsAndHoldsTheTriggersOnTarget) {
  // Near lies to the right and Far to the left, so each hand has its own target. Behind is out of
  // view, and Rock is the closest thing ahead but has no Target tag, so choosing by distance alone
  // would fail.
  Bot bot(std::string(R"({"scene": "Game", "objects": [)") + kRig + R"(,
    {"name": "Near", "tag": "Target", "position": [100, 1.3, 300], "components": [{"type": "Renderer"}]},
    {"name": "Far", "tag": "Target", "position": [-400, 1.3, 600], "components": [{"type": "Renderer"}]},
    {"name": "Behind", "tag": "Target", "position": [0, 1.3, -50], "components": [{"type": "Renderer"}]},
    {"name": "Rock", "position": [0, 1.3, 20], "components": [{"type": "Renderer"}]}]})");
  testing::run(*bot.world, 72);
  const Vec3 toNear =
      glm::normalize(Vec3{100, 1.3f, 300} - bot.world->findPath("/Player/RightHandAnchor")->transform().position());
  // A dot product above 0.999 allows about 2.6 degrees of error. The direction is taken from the
  // hand's own position, since that is where the aim starts.
  EXPECT_GT(glm::dot(bot.aim("RightHandAnchor"), toNear), 0.999f);
  EXPECT_EQ(bot.trigger(Hand::Right), 1.0f);
  const Vec3 toFar =
      glm::normalize(Vec3{-400, 1.3f, 600} - bot.world->findPath("/Player/LeftHandAnchor")->transform().position());
  EXPECT_GT(glm::dot(bot.aim("LeftHandAnchor"), toFar), 0.999f);
  EXPECT_EQ(bot.trigger(Hand::Left), 1.0f);

  // A hidden target is not seen; with nothing in view the triggers are let go.
  bot.world->findPath("/Near")->require<Renderer>().setEnabled(false);
  // The two targets are hidden in different ways, one by its renderer and one by its whole object.
  // Behind and Rock stay enabled, so released triggers also show that neither of them is shot at.
  bot.world->findPath("/Far")->setActive(false);
  testing::run(*bot.world, 2);
  EXPECT_EQ(bot.trigger(Hand::Right), 0.0f);
  EXPECT_EQ(bot.trigger(Hand::Left), 0.0f);
}

TEST(Autoplay, ClicksTheStartButtonOnceThenTheQuitButton) {
  Bot bot(std::string(R"({"scene": "Menu", "objects": [)") + kRig + R"(,
    {"name": "StartButton", "position": [-1, 1.5, 3]},
    {"name": "QuitButton", "position": [1, 1.5, 3]}]})");
  int presses = 0;
  bool wasDown = false;
  // The frames are stepped one by one because a press shows as a change between two frames, which
  // a single longer run would hide.
  for (int frame = 0; frame < 72 * 8; ++frame) {
    bot.world->step(testing::kFrame);
    const bool down = bot.trigger(Hand::Right) > 0.5f;
    // Counts the change from up to down, so a trigger held for several frames is one press: up,
    // down, down, up, down gives 2.
    presses += down && !wasDown;
    wasDown = down;
    // By frame 144 the start button must have been clicked, and the count of 1 shows it was not
    // clicked again while the scene stayed open.
    if (frame == 72 * 2) {
      EXPECT_EQ(bot.autoplay->matchesStarted(), 1);
    }
  }
  EXPECT_EQ(presses, 2) << "start, then (its match done) quit";
  EXPECT_TRUE(bot.autoplay->quitClicked());
  const Vec3 toQuit =
      glm::normalize(Vec3{1, 1.5f, 3} - bot.world->findPath("/Player/RightHandAnchor")->transform().position());
  EXPECT_GT(glm::dot(bot.aim("RightHandAnchor"), toQuit), 0.999f);
}

}  // namespace
}  // namespace tf
