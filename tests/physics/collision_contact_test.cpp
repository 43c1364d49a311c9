// Solid colliders stop bodies at the contact and tell both sides where and which way they met.
#include "engine/core/world.h"
#include "tests/physics/physics_fixture.h"

namespace tf {
namespace {

struct WallCase {
  const char* name;
  float speed;      // units/s along +x
  float turn;       // degrees the wall is turned about y
  float thickness;  // units
};

class StrikingAWall : public PhysicsTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(StrikingAWall, StopsAtTheContactWithPointAndNormal) {
  const WallCase& c = GetParam();
  const Vec3 centre{5, 0, 0};
  const Quat turn = angleAxis(c.turn, kUp);
  GameObject& wall = boxAt("Wall", centre, {c.thickness, 10, 10}, false);
  wall.transform().localRotation = turn;
  GameObject& bullet = bulletAt({0, 0, 0}, {c.speed, 0, 0});
  run(72);

  // The face the bullet meets, and where a sphere of 0.5 moving along x first touches it.
  const Vec3 n = turn * Vec3(-1, 0, 0);
  const Vec3 onFace = centre + n * (c.thickness / 2);
  const float along = glm::dot(onFace, n) + 0.5f;  // the centre's distance along n at contact
  const Vec3 touchCentre{along / n.x, 0, 0};
  const Vec3 touchPoint = touchCentre - n * 0.5f;

  ASSERT_EQ(probe(bullet).collisions.size(), 1u);
  const Probe::Struck& mine = probe(bullet).collisions[0];
  EXPECT_EQ(mine.other, "Wall");
  expectNear(mine.contact.point, touchPoint, 0.01f);
  expectNear(mine.contact.normal, n, 1e-3f);
  ASSERT_EQ(probe(wall).collisions.size(), 1u);
  const Probe::Struck& its = probe(wall).collisions[0];
  EXPECT_EQ(its.other, "Bullet");
  expectNear(its.contact.point, touchPoint, 0.01f);
  expectNear(its.contact.normal, -n, 1e-3f);

  // It never got through: still on the near side of the face, and no longer moving into it.
  EXPECT_GT(glm::dot(bullet.transform().position() - onFace, n), 0.49f);
  EXPECT_GE(glm::dot(bullet.get<Body>()->velocity, n), -1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Physics, StrikingAWall,
                         ::testing::Values(WallCase{"Slow", 10, 0, 0.05f}, WallCase{"BulletSpeed", 1000, 0, 0.05f},
                                           WallCase{"FarBeyondAFramePerWall", 100000, 0, 0.05f},
                                           WallCase{"TurnedWallAtBulletSpeed", 1000, 30, 0.05f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, FallingBodyLandsOnceThenSlidesAlongTheFloor) {
  GameObject& floor = boxAt("Floor", {0, -0.5f, 0}, {100, 1, 100}, false);
  GameObject& ball = bulletAt({0, 2, 0}, {1, 0, 0});
  ball.name = "Ball";
  ball.get<Body>()->useGravity = true;
  run(3 * 72);

  ASSERT_EQ(probe(floor).collisions.size(), 1u);
  ASSERT_EQ(probe(ball).collisions.size(), 1u);
  expectNear(probe(ball).collisions[0].contact.normal, {0, 1, 0}, 1e-3f);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.01f);
  EXPECT_NEAR(ball.transform().position().x, 3, 0.05f);
}

// Removes its own object at the first collision contact, as bullets do.
struct RemovedOnImpact : Component {
  void collisionContact(const Collision&) override { world().removeNow(object()); }
};

TEST_F(PhysicsTest, StruckObjectRemovedByItsHandlerEndsTheContact) {
  GameObject& wall = boxAt("Wall", {5, 0, 0}, {1, 10, 10}, false);
  wall.add<RemovedOnImpact>();  // the struck side is told first
  const Ref<GameObject> wallRef(&wall);
  GameObject& bullet = bulletAt({0, 0, 0}, {1000, 0, 0});
  run(2);
  EXPECT_FALSE(wallRef);
  EXPECT_TRUE(probe(bullet).collisions.empty());
  EXPECT_GT(bullet.transform().position().x, 20);  // nothing stops it any more
  EXPECT_EQ(world->sceneErrors(), 0);
}

}  // namespace
}  // namespace tf
