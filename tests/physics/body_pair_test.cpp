// Two moving bodies meet in their motion relative to each other, at the same moment of the step:
// whether they meet, and where, does not depend on which was made first.
#include <gtest/gtest.h>

#include "tests/physics/physics_fixture.h"

namespace tf {
namespace {

struct PairCase {
  const char* name;
  Vec3 firstAt, firstVelocity;  // position (units), velocity (units/s)
  Vec3 secondAt, secondVelocity;
  bool meet;
  Vec3 where;  // the contact point when they meet
};

// Bullets of radius 0.2 at 1000 units/s, as the blasters fire them; a negative yaw turns right.
Vec3 along(float yawDegrees) { return angleAxis(yawDegrees, kUp) * Vec3{0, 0, -1000}; }

class BodyPairs : public PhysicsTest, public ::testing::WithParamInterface<std::tuple<PairCase, bool>> {};

TEST_P(BodyPairs, MeetInTheirRelativeMotionWhicheverWasMadeFirst) {
  const auto& [c, swapped] = GetParam();
  GameObject* made[2];
  for (int i = 0; i < 2; ++i) {
    const bool first = (i == 0) != swapped;
    made[i] = &bulletAt(first ? c.firstAt : c.secondAt, first ? c.firstVelocity : c.secondVelocity, 0.2f);
    made[i]->name = first ? "First" : "Second";
  }
  GameObject& first = *made[swapped ? 1 : 0];
  GameObject& second = *made[swapped ? 0 : 1];
  run(36);

  ASSERT_EQ(probe(first).collisions.size(), c.meet ? 1u : 0u);
  ASSERT_EQ(probe(second).collisions.size(), c.meet ? 1u : 0u);
  if (!c.meet) return;
  EXPECT_EQ(probe(first).collisions[0].other, "Second");
  EXPECT_EQ(probe(second).collisions[0].other, "First");
  expectNear(probe(first).collisions[0].contact.point, c.where, 0.05f);
  expectNear(probe(second).collisions[0].contact.point, c.where, 0.05f);
  // Each is told the other's surface normal, pointing back at itself.
  const Vec3 towardsFirst = probe(first).collisions[0].contact.normal;
  EXPECT_NEAR(glm::dot(towardsFirst, probe(second).collisions[0].contact.normal), -1, 1e-3f);
}

const PairCase kPairs[] = {
    // 0.5 apart across the player, as the two hands hold them, fired alike: never closer than
    // 0.5, whichever way both hands turn.
    {"ParallelAhead", {-0.25f, 0, 0}, along(0), {0.25f, 0, 0}, along(0), false, {}},
    {"ParallelTurned20", {-0.25f, 0, 0}, along(-20), {0.25f, 0, 0}, along(-20), false, {}},
    {"ParallelTurned45", {-0.25f, 0, 0}, along(-45), {0.25f, 0, 0}, along(-45), false, {}},
    {"ParallelTurned70", {-0.25f, 0, 0}, along(-70), {0.25f, 0, 0}, along(-70), false, {}},
    {"ParallelTurnedLeft70", {-0.25f, 0, 0}, along(70), {0.25f, 0, 0}, along(70), false, {}},
    // Aimed at one point 20 ahead from 2 apart: they meet just before it.
    {"Converging",
     {-1, 0, 0},
     glm::normalize(Vec3{1, 0, -20}) * 1000.0f,
     {1, 0, 0},
     glm::normalize(Vec3{-1, 0, -20}) * 1000.0f,
     true,
     {0, 0, -16}},
    // Paths that cross, one far ahead of the other at the crossing.
    {"CrossingApartInTime", {-10, 0, -10}, {1000, 0, 0}, {100, 0, 0}, {0, 0, -1000}, false, {}},
    {"HeadOn", {0, 0, 0}, {1000, 0, 0}, {30, 0, 0}, {-1000, 0, 0}, true, {15, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Physics, BodyPairs, ::testing::Combine(::testing::ValuesIn(kPairs), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "SecondMadeFirst" : "");
                         });

}  // namespace
}  // namespace tf
