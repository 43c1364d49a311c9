// The runtime's recentre mid-match: the rig moves with the play space at the change's time, so the
// head, the hands and the match carry on where they were.
#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/world.h"
#include "match/in_zone_spawn.h"
#include "tests/xr_openxr/headset_fixture.h"

namespace tf {
namespace {

using testing::HeadsetRun;

TEST(HeadsetPlaySpace, ARecentreMidMatchMovesTheRigAndNothingInTheGameJumps) {
  struct Case {
    bool stage;  // else the local space lifted by a standing eye height
  } cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage ? "stage" : "local");
    HeadsetRun run;
    run.firstScene = 1;
    run.script["stage"] = c.stage;
    run.at(10)["head"] = {{"position", {0.2, 1.7, -0.3}}, {"orientation", {0, 0, 0, 1}}};
    run.at(10)["inputs"]["/user/hand/right/input/aim/pose"] = {{"position", {0.3, 1.2, -0.4}}};
    // A quarter turn and a step, the runtime's own recentre, while the head moves 0.1 m to the side.
    run.at(100)["recentre"] = {{"position", {1, 0, -2}}, {"orientation", {0, 0.7071068, 0, 0.7071068}}};
    run.at(100)["head"] = {{"position", {0.3, 1.7, -0.3}}};
    run.at(160)["exit"] = true;
    struct Seen {
      int64_t frame;
      Vec3 head, hand, rig;
      Quat headRotation;
    };
    std::vector<Seen> seen;
    bool matchOn = true;
    run.eachFrame = [&](World& world) {
      const GameObject* head = world.findPath("/Player/CenterEyeAnchor");
      const GameObject* hand = world.findPath("/Player/RightHandAnchor");
      const GameObject* rig = world.findPath("/Player");
      if (!head || !hand || !rig) return;
      seen.push_back({world.time().frame, head->transform().position(), hand->transform().position(),
                      rig->transform().position(), head->transform().rotation()});
      const InZoneSpawn* match = head->get<InZoneSpawn>();
      if (world.time().frame < 150)  // before the runtime's exit takes the headset's focus
        matchOn = matchOn && match && !match->game_over && world.time().scale == 1 && world.activeScene() == 1;
    };
    run.play();
    ASSERT_EQ(run.summary.startError, "");
    ASSERT_GT(seen.size(), 140u);

    // Frame by frame across the change, the head moves by the 0.1 m the runtime said and no more,
    // and the hand and the head's turn not at all.
    float largestHeadStep = 0, largestHandStep = 0, largestTurn = 0;
    for (size_t i = 80; i < 130; ++i) {
      largestHeadStep = std::max(largestHeadStep, glm::length(seen[i].head - seen[i - 1].head));
      largestHandStep = std::max(largestHandStep, glm::length(seen[i].hand - seen[i - 1].hand));
      largestTurn = std::max(largestTurn, 1 - std::abs(glm::dot(seen[i].headRotation, seen[i - 1].headRotation)));
    }
    EXPECT_NEAR(largestHeadStep, 0.1f, 1e-3f);
    EXPECT_LT(largestHandStep, 1e-3f);
    EXPECT_LT(largestTurn, 1e-5f);
    EXPECT_GT(glm::length(seen.back().rig - seen.front().rig), 1.0f) << "the rig moved with the play space";
    EXPECT_EQ(run.summary.sceneErrors, 0);
    EXPECT_TRUE(matchOn) << "the match went on";
    EXPECT_TRUE(run.logged("recentred the play space; the rig moves with it"));
  }
}

}  // namespace
}  // namespace tf
