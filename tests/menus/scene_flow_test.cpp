// Moving between the menu and the game, quitting, and the one object that lives through it all.
#include <gtest/gtest.h>

#include "menus/frame_rate_limiter.h"
#include "menus/menus_types.h"
#include "menus/scene_flow.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

// Drives the menu operations through a build list of two small scenes, the menu at index 0 and the
// game at index 1. An operation starts a wait in game time and then loads a scene or asks to quit,
// so the tests count frames. A load replaces the scene's objects, so they are looked up by path
// again or watched through a Ref.
constexpr const char* kMenu = R"({"scene": "Menu", "objects": [
  {"name": "Flow", "components": [{"type": "Sceneman"}, {"type": "SceneLoad"}]},
  {"name": "Keeper", "components": [{"type": "Dont_destroy"}]}]})";
constexpr const char* kGame = R"({"scene": "Game", "objects": [
  {"name": "Flow", "components": [{"type": "Sceneman"}]}]})";

class SceneFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    world = testing::makeWorld();
    registerMenusTypes();
    testing::openBuildList(*world, {kMenu, kGame});
  }
  Sceneman& flow() { return world->findPath("/Flow")->require<Sceneman>(); }
  std::unique_ptr<World> world;
};

TEST_F(SceneFlow, OperationsRunTheFrozenGameForTwoSecondsThenAct) {
  struct Case {
    void (Sceneman::*op)();
    int scene;  // -1: quit
  } cases[] = {{&Sceneman::start, 1},
               {&Sceneman::Restart, 1},
               {&Sceneman::ClickExitMenuButton, 0},
               {&Sceneman::ClickExitButton, -1}};
  for (const Case& c : cases) {
    // A new world for each case, since the previous one has changed scene or asked to quit.
    SetUp();
    world->step(testing::kFrame);
    // The wait runs on game time, so a click in a paused match could never finish it unless the
    // operation set the scale back to 1.
    world->time().scale = 0;  // a paused match
    Ref<GameObject> flowObject(world->findPath("/Flow"));
    (flow().*c.op)();
    EXPECT_EQ(world->time().scale, 1) << "at once";
    testing::run(*world, 143);
    EXPECT_TRUE(flowObject) << "1.986 s: still waiting";
    EXPECT_FALSE(world->quitRequested());
    world->step(testing::kFrame);
    if (c.scene < 0) {
      EXPECT_TRUE(world->quitRequested());
    } else {
      // For ClickExitMenuButton the scene index is 0 before and after, so only the emptied Ref
      // shows that a load took place.
      EXPECT_FALSE(flowObject) << "the open scene was replaced";
      EXPECT_EQ(world->activeScene(), c.scene);
    }
  }
}

TEST_F(SceneFlow, WaitStandsStillWhileTheHeadsetIsOffAndEachClickCounts) {
  flow().start();
  flow().start();
  EXPECT_EQ(world->pendingRoutines(), 2u);
  testing::run(*world, 100);
  world->time().scale = 0;  // headset taken off
  testing::run(*world, 500);
  EXPECT_EQ(world->activeScene(), 0);
  world->time().scale = 1;
  // 100 frames before the freeze and 44 after it make the 144 of two seconds; the 500 frozen ones
  // count for nothing.
  testing::run(*world, 44);
  EXPECT_EQ(world->activeScene(), 1);
}

TEST_F(SceneFlow, KeeperSurvivesLoadsWithoutCopies) {
  Ref<GameObject> keeper(world->findPath("/Keeper"));
  for (int load = 0; load < 2; ++load) {
    world->loadScene(load % 2 == 0 ? 1 : 0);  // game, then the menu again (which brings a copy)
    world->step(testing::kFrame);
    EXPECT_TRUE(keeper);
    // On the second pass the menu scene brings its own Keeper, yet only the first one is still
    // counted.
    EXPECT_EQ(world->countActive<Dont_destroy>(), 1);
  }
  EXPECT_EQ(world->activeScene(), 0);
}

TEST_F(SceneFlow, LoadSceneTakesNamesOfTheBuildListOnly) {
  auto& loader = world->findPath("/Flow")->require<SceneLoad>();
  loader.LoadScene("../game.json");
  // The beginning of a name is refused just like a path.
  loader.LoadScene("Gam");
  world->step(testing::kFrame);
  EXPECT_EQ(world->activeScene(), 0);
  EXPECT_TRUE(world->log().contains("no scene named \"../game.json\" in the build list"));
  loader.LoadScene("Game");
  world->step(testing::kFrame);
  EXPECT_EQ(world->activeScene(), 1);
}

TEST(FrameRateLimiter, CapsAtSixty) {
  // Rates from 1 to 60 are kept, higher ones come down to 60, and 0 and -1 become 60 too.
  const std::pair<int, int> cases[] = {{30, 30}, {60, 60}, {72, 60}, {90, 60}, {0, 60}, {-1, 60}, {1, 1}};
  for (auto [before, after] : cases) {
    auto world = testing::makeWorld();
    world->time().targetFrameRate = before;
    world->createObject("Limiter").add<FrameRateLimiter>();
    world->step(testing::kFrame);
    EXPECT_EQ(world->time().targetFrameRate, after) << before;
  }
}

}  // namespace
}  // namespace tf
