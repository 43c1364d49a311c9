// Trigger volumes register every body whose path crosses them, once per entry.
#include <cmath>

#include "tests/physics/physics_fixture.h"

namespace tf {
namespace {

using Names = std::vector<std::string>;

struct RowCase {
  const char* name;
  float speed;      // units/s along +x
  float thickness;  // units, of each volume along x
  float spacing;    // units between the volumes' centres
};

class TriggersInARow : public PhysicsTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(TriggersInARow, EachVolumeHearsTheBulletOnce) {
  const RowCase& c = GetParam();
  GameObject* volumes[3];
  for (int i = 0; i < 3; ++i)
    volumes[i] =
        &boxAt("T" + std::to_string(i + 1), {c.spacing * static_cast<float>(i + 1), 0, 0}, {c.thickness, 4, 4}, true);
  GameObject& bullet = bulletAt({0, 0, 0}, {c.speed, 0, 0});
  const float travel = 3 * c.spacing + c.thickness + 2;
  run(static_cast<int>(std::ceil(travel / c.speed * 72)) + 2);

  for (GameObject* v : volumes) EXPECT_EQ(probe(*v).triggers, Names{"Bullet"}) << v->name;
  EXPECT_EQ(probe(bullet).triggers, (Names{"T1", "T2", "T3"}));
  EXPECT_GT(bullet.transform().position().x, 3 * c.spacing);
}

INSTANTIATE_TEST_SUITE_P(Physics, TriggersInARow,
                         ::testing::Values(RowCase{"ThinAtBulletSpeed", 1000, 0.01f, 10},
                                           RowCase{"ThickerThanAFramesTravel", 1000, 20, 30},
                                           RowCase{"SlowAndInsideForManyFrames", 3, 2, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PassCase {
  const char* name;
  ColliderShape volume;  // a 1-unit sphere, or a box (or hull) 0.01 thick and 2 high
  ColliderShape bullet;  // a 0.5-radius sphere, a unit box, or a capsule 2 high
  float offset;          // units above the volume's centre line
  bool hits;
  float volumeScale = 1;  // of the volume's object
};

class PassingAVolume : public PhysicsTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(PassingAVolume, GrazeCountsNearMissDoesNot) {
  const PassCase& c = GetParam();
  GameObject& volume = boxAt("Volume", {10, 0, 0}, {0.01f, 2, 2}, true);
  Collider& v = *volume.get<Collider>();
  v.setEnabled(false);  // shape fields are read on enabling
  v.shape = c.volume;
  v.radius = 1;
  for (float x : {-0.005f, 0.005f})  // the hull is the box volume again, given by its corners
    for (float y : {-1.0f, 1.0f})
      for (float z : {-1.0f, 1.0f}) v.points.push_back({x, y, z});
  v.setEnabled(true);
  volume.transform().localScale = Vec3(c.volumeScale);

  GameObject& bullet = bulletAt({0, c.offset, 0}, {1000, 0, 0});
  Collider& b = *bullet.get<Collider>();
  b.setEnabled(false);
  b.shape = c.bullet;
  b.radius = 0.5f;
  b.height = 2;
  b.setEnabled(true);
  run(3);

  EXPECT_EQ(probe(volume).triggers.size(), c.hits ? 1u : 0u);
}

// Touching happens where the gap between the two centre lines closes: 1.5 units for a sphere of
// 0.5 or a unit box against the volumes (half height 1), 2 units for the capsule (half height 1);
// a volume scaled by 2 reaches twice as far.
INSTANTIATE_TEST_SUITE_P(
    Physics, PassingAVolume,
    ::testing::Values(
        PassCase{"SphereGrazesBox", ColliderShape::Box, ColliderShape::Sphere, 1.45f, true},
        PassCase{"SphereMissesBox", ColliderShape::Box, ColliderShape::Sphere, 1.55f, false},
        PassCase{"SphereGrazesSphere", ColliderShape::Sphere, ColliderShape::Sphere, 1.45f, true},
        PassCase{"SphereMissesSphere", ColliderShape::Sphere, ColliderShape::Sphere, 1.55f, false},
        PassCase{"SphereGrazesHull", ColliderShape::ConvexHull, ColliderShape::Sphere, 1.45f, true},
        PassCase{"SphereMissesHull", ColliderShape::ConvexHull, ColliderShape::Sphere, 1.55f, false},
        PassCase{"BoxGrazesBox", ColliderShape::Box, ColliderShape::Box, 1.45f, true},
        PassCase{"BoxMissesBox", ColliderShape::Box, ColliderShape::Box, 1.55f, false},
        PassCase{"CapsuleGrazesBox", ColliderShape::Box, ColliderShape::Capsule, 1.95f, true},
        PassCase{"CapsuleMissesBox", ColliderShape::Box, ColliderShape::Capsule, 2.05f, false},
        PassCase{"SphereGrazesScaledSphere", ColliderShape::Sphere, ColliderShape::Sphere, 2.45f, true, 2},
        PassCase{"SphereMissesScaledSphere", ColliderShape::Sphere, ColliderShape::Sphere, 2.55f, false, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Writes "<object>:<component>" into a shared journal at every trigger contact.
struct Journal : Component {
  std::vector<std::string>* out = nullptr;
  std::string id;
  void triggerContact(Collider& other) override { out->push_back(object().name + ":" + id + "<" + other.object().tag); }
};

TEST_F(PhysicsTest, EveryComponentOfBothSidesHearsTheOtherColliderVolumeFirst) {
  std::vector<std::string> journal;
  GameObject& target = boxAt("Target", {10, 0, 0}, {1, 4, 4}, true);
  target.tag = "Creature";
  target.add<Journal>([&](Journal& j) { j.out = &journal, j.id = "a"; });
  target.add<Journal>([&](Journal& j) { j.out = &journal, j.id = "b"; });
  GameObject& bullet = bulletAt({0, 0, 0}, {1000, 0, 0});
  bullet.add<Journal>([&](Journal& j) { j.out = &journal, j.id = "c"; });
  run(2);

  EXPECT_EQ(journal, (Names{"Target:a<Bullet", "Target:b<Bullet", "Bullet:c<Creature"}));
  // While they hear of it, the bullet stands where its path met the volume's face.
  ASSERT_EQ(probe(target).otherPositions.size(), 1u);
  expectNear(probe(target).otherPositions[0], {9.0f, 0, 0}, 0.01f);
  EXPECT_GT(bullet.transform().position().x, 20);  // and then flies on
}

enum class Cut { VolumeDisabled, VolumeRemoved, VolumeObjectInactive, BulletColliderDisabled, BulletColliderRemoved };

struct CutCase {
  const char* name;
  Cut cut;
  bool bulletStillStrikesWall;
};

class CutColliders : public PhysicsTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutColliders, TakePartInNothing) {
  const CutCase& c = GetParam();
  GameObject& volume = boxAt("Volume", {10, 0, 0}, {1, 4, 4}, true);
  GameObject& wall = boxAt("Wall", {20, 0, 0}, {1, 4, 4}, false);
  GameObject& bullet = bulletAt({0, 0, 0}, {1000, 0, 0});
  switch (c.cut) {
    case Cut::VolumeDisabled: volume.get<Collider>()->setEnabled(false); break;
    case Cut::VolumeRemoved: world->removeComponent(*volume.get<Collider>()); break;
    case Cut::VolumeObjectInactive: volume.setActive(false); break;
    case Cut::BulletColliderDisabled: bullet.get<Collider>()->setEnabled(false); break;
    case Cut::BulletColliderRemoved: world->removeComponent(*bullet.get<Collider>()); break;
  }
  run(5);

  EXPECT_TRUE(probe(volume).triggers.empty());
  EXPECT_TRUE(probe(bullet).triggers.empty());
  EXPECT_EQ(probe(wall).collisions.size(), c.bulletStillStrikesWall ? 1u : 0u);
  if (!c.bulletStillStrikesWall) {
    EXPECT_GT(bullet.transform().position().x, 60);  // through the wall
  }
}

INSTANTIATE_TEST_SUITE_P(Physics, CutColliders,
                         ::testing::Values(CutCase{"VolumeDisabled", Cut::VolumeDisabled, true},
                                           CutCase{"VolumeRemoved", Cut::VolumeRemoved, true},
                                           CutCase{"VolumeObjectInactive", Cut::VolumeObjectInactive, true},
                                           CutCase{"BulletColliderDisabled", Cut::BulletColliderDisabled, false},
                                           CutCase{"BulletColliderRemoved", Cut::BulletColliderRemoved, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A target that takes away the collider of whatever bullet enters it.
struct TakesBulletCollider : Component {
  int hits = 0;
  void triggerContact(Collider& other) override {
    ++hits;
    world().removeComponent(other);
  }
};

TEST_F(PhysicsTest, BulletWhoseColliderATargetRemovesFliesOnTouchingNothing) {
  // Both targets and the wall lie within one frame's travel: the cut must act mid-step.
  GameObject& first = boxAt("First", {5, 0, 0}, {1, 4, 4}, true);
  auto& taker = first.add<TakesBulletCollider>();
  GameObject& second = boxAt("Second", {8, 0, 0}, {1, 4, 4}, true);
  GameObject& wall = boxAt("Wall", {11, 0, 0}, {1, 4, 4}, false);
  GameObject& bullet = bulletAt({0, 0, 0}, {1000, 0, 0});
  run(1);

  EXPECT_EQ(taker.hits, 1);
  EXPECT_EQ(probe(first).triggers, Names{"Bullet"});  // its own handlers all ran
  EXPECT_TRUE(probe(bullet).triggers.empty());        // the contact ended before the bullet's side
  EXPECT_TRUE(probe(second).triggers.empty());
  EXPECT_TRUE(probe(wall).collisions.empty());
  EXPECT_NEAR(bullet.transform().position().x, 1000.0f / 72, 1e-3f);
  run(1);
  EXPECT_NEAR(bullet.get<Body>()->velocity.x, 1000, 1e-3f);
}

TEST_F(PhysicsTest, BodyWhoseColliderIsATriggerPassesSolidsAndBothSidesHearIt) {
  GameObject& wall = boxAt("Wall", {10, 0, 0}, {1, 4, 4}, false);
  GameObject& ghost = bulletAt({0, 0, 0}, {1000, 0, 0});
  ghost.name = "Ghost";
  ghost.get<Collider>()->isTrigger = true;
  run(3);
  EXPECT_EQ(probe(wall).triggers, Names{"Ghost"});
  EXPECT_EQ(probe(ghost).triggers, Names{"Wall"});
  EXPECT_TRUE(probe(wall).collisions.empty());
  EXPECT_GT(ghost.transform().position().x, 40);
}

TEST_F(PhysicsTest, KinematicPathCountsAndAVolumeSwitchedOnAroundAStillBodyCounts) {
  GameObject& volume = boxAt("Volume", {10, 0, 0}, {0.01f, 4, 4}, true);
  GameObject& wall = boxAt("Wall", {15, 0, 0}, {1, 4, 4}, false);
  GameObject& hand = bulletAt({0, 0, 0}, {0, 0, 0});
  hand.name = "Hand";
  hand.get<Body>()->isKinematic = true;
  run(1);
  hand.transform().localPosition = {20, 0, 0};  // code moves it through the volume and the wall
  run(1);
  EXPECT_EQ(probe(volume).triggers, Names{"Hand"});
  EXPECT_TRUE(probe(wall).collisions.empty());
  expectNear(hand.transform().position(), {20, 0, 0}, 0);

  GameObject& around = boxAt("Around", {20, 0, 0}, {4, 4, 4}, true);
  run(3);
  EXPECT_EQ(probe(around).triggers, Names{"Hand"});
  EXPECT_EQ(probe(hand).triggers, (Names{"Volume", "Around"}));
}

}  // namespace
}  // namespace tf

namespace tf {
namespace {

// Prepares itself before its first frame; a contact must never find it unprepared.
struct Prepared : Component {
  bool ready = false;
  int hits = 0, unprepared = 0;
  void beforeFirstFrame() override { ready = true; }
  void triggerContact(Collider&) override { ready ? ++hits : ++unprepared; }
};

TEST_F(PhysicsTest, ContactInATargetsFirstFrameComesAfterItsPreparation) {
  // The target is made between frames, as a spawner's clone is: its first frame's physics step
  // delivers the bullet before the frame's set-up step would have reached it.
  GameObject& bullet = bulletAt({0, 0, -20}, {0, 0, 1000});
  run(1);
  GameObject& target = boxAt("Target", {0, 0, 0}, {10, 10, 10}, true);
  auto& prepared = target.add<Prepared>();
  run(1);
  EXPECT_EQ(prepared.unprepared, 0);
  EXPECT_EQ(prepared.hits, 1);
  EXPECT_EQ(probe(bullet).triggers.size(), 1u);
}

}  // namespace
}  // namespace tf
