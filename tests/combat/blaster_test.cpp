// Blasters fire at a cadence of held trigger time; bullets fly straight, age out, and leave an
// impact effect where they strike a solid.
#include "combat/blaster.h"

#include "engine/audio/audio_source.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "tests/combat/combat_scene.h"

namespace tf {
namespace {

using testing::kFrame;
constexpr float kStep = Blaster::kBulletSpeed * kFrame;  // units a bullet flies in one frame

struct BlasterScene : CombatScene {
  Blaster& left() { return *object("/LeftHand").get<Shooting>(); }
  Blaster& right() { return *object("/RightHand").get<Shooting1>(); }
  std::vector<int64_t> shotFrames() const {
    std::vector<int64_t> frames;
    for (const Clone* c : clonesOf("Bullet")) frames.push_back(c->frame);
    return frames;
  }
};

class Blasters : public ::testing::Test, public BlasterScene {};

TEST_F(Blasters, HeldTriggerFiresOnItsEighthFrameThenEveryEighthNinePerSecond) {
  open();
  pull(Hand::Right, 1);
  run(72);
  EXPECT_EQ(shotFrames(), (std::vector<int64_t>{7, 15, 23, 31, 39, 47, 55, 63, 71}));
  EXPECT_EQ(sounds("/RightHand"), std::vector<std::string>(9, "Blast"));
  EXPECT_TRUE(sounds("/LeftHand").empty()) << "the left blaster reads the left trigger only";
  ASSERT_EQ(pulses.size(), 9u) << "every shot is felt in the firing hand";
  EXPECT_EQ(pulses[0], (Pulse{7, "right", Blaster::kShotPulseAmplitude}));
  EXPECT_EQ(pulses[8], (Pulse{71, "right", Blaster::kShotPulseAmplitude}));
}

TEST(BlasterTrigger, CountsAsHeldFromATenth) {
  struct Case {
    float value;
    bool held;
  };
  for (const Case& c : {Case{0.1f, true}, Case{0.09f, false}, Case{0, false}}) {
    SCOPED_TRACE(c.value);
    BlasterScene s;
    s.open();
    s.left().queueTime = 0.05f;
    s.pull(Hand::Left, c.value);
    s.run(4);  // 0.05 s and four frames pass 0.1 s
    EXPECT_EQ(s.count("Bullet"), c.held ? 1 : 0);
    EXPECT_EQ(s.left().queueTime, c.held ? 0 : 0.05f) << "an idle trigger keeps the gathered time";
  }
}

TEST_F(Blasters, AShortPressCountsTowardsTheNextOne) {
  open();
  pull(Hand::Right, 1);
  run(4);  // 0.056 s: not yet a shot
  pull(Hand::Right, 0);
  run(30);
  EXPECT_EQ(count("Bullet"), 0);
  EXPECT_NEAR(right().queueTime, 4 * kFrame, 1e-6f);
  pull(Hand::Right, 0.5f);
  run(3);
  EXPECT_EQ(count("Bullet"), 0);
  run(1);
  EXPECT_EQ(shotFrames(), (std::vector<int64_t>{37}));
}

TEST_F(Blasters, BothBlastersFireOnTheirOwnCadenceFromTheirOwnMuzzles) {
  open();
  left().queueTime = 0.05f;
  pull(Hand::Left, 1);
  pull(Hand::Right, 1);
  run(24);
  std::vector<std::pair<int64_t, float>> shots;  // frame, x of the muzzle
  for (const Clone* c : clonesOf("Bullet")) shots.emplace_back(c->frame, c->position.x);
  EXPECT_EQ(shots, (std::vector<std::pair<int64_t, float>>{{3, -2}, {7, 2}, {11, -2}, {15, 2}, {19, -2}, {23, 2}}));
  EXPECT_EQ(sounds("/LeftHand").size(), 3u);
  EXPECT_EQ(sounds("/RightHand").size(), 3u);
}

TEST_F(Blasters, BulletFliesAlongTheBlasterWithTheMuzzlesTurn) {
  open();
  GameObject& hand = object("/LeftHand");
  hand.transform().localRotation = angleAxis(-30, kUp);
  object("/LeftHand/Muzzle").transform().localRotation = angleAxis(90, kUp);  // turned away
  left().queueTime = Blaster::kShotInterval;
  pull(Hand::Left, 1);
  run(1);
  pull(Hand::Left, 0);
  GameObject& bullet = object("/Bullet");
  const Vec3 along = angleAxis(-30, kUp) * kForward;
  expectNear(bullet.get<Body>()->velocity, along * Blaster::kBulletSpeed, 1e-2f);
  EXPECT_NEAR(std::abs(glm::dot(bullet.transform().rotation(), angleAxis(60, kUp))), 1, 1e-5f);

  const Vec3 start = bullet.transform().position();
  expectNear(start, object("/LeftHand/Muzzle").transform().position(), 1e-5f);
  run(10);
  expectNear(bullet.transform().position(), start + along * (10 * kStep), 1e-2f);
}

TEST_F(Blasters, ABulletThatTouchesNothingGoesAfterTwoSeconds) {
  open();
  right().queueTime = Blaster::kShotInterval;
  pull(Hand::Right, 1);
  run(1);
  pull(Hand::Right, 0);
  GameObject& bullet = object("/Bullet");
  const Ref<GameObject> ref(&bullet);
  Vec3 last = bullet.transform().position();
  while (ref && frame() < 400) {
    last = ref->transform().position();
    run(1);
  }
  // Fired in frame 0; the summed frame times pass 2 s within a frame of it.
  const float age = static_cast<float>(removedIn("/Bullet")) * kFrame;
  EXPECT_GE(age, Bullet::kBulletLife);
  EXPECT_LE(age, Bullet::kBulletLife + kFrame * 1.01f);
  EXPECT_NEAR(glm::distance(last, Vec3(2, 0, 1)), 2000, kStep);
  EXPECT_EQ(count("Spark"), 0);
}

TEST_F(Blasters, BulletStrikingAWallLeavesOneSparkAlongTheNormalAndGoes) {
  // A wall turned 40 degrees about y, its face towards the right blaster 60 units ahead.
  open(R"({"name": "Wall", "position": [2, 0, 61], "rotation": [0, 40, 0],
           "components": [{"type": "Collider", "fields": {"size": [40, 40, 2]}}]})");
  right().queueTime = Blaster::kShotInterval;
  pull(Hand::Right, 1);
  run(1);
  pull(Hand::Right, 0);
  const Ref<GameObject> bullet(&object("/Bullet"));
  while (count("Spark") == 0 && frame() < 20) {
    run(1);
  }
  ASSERT_EQ(count("Spark"), 1);
  EXPECT_FALSE(bullet) << "removed at the end of the frame it struck in";

  const Vec3 normal = angleAxis(40, kUp) * -kForward;
  GameObject& spark = object("/Spark");
  // On the wall's face where the bullet's line meets it, the bullet's radius short of it at most.
  const Vec3 point = spark.transform().position();
  EXPECT_NEAR(point.x, 2, 0.2f);
  EXPECT_NEAR(glm::dot(point - Vec3(2, 0, 61), normal), 1, 0.01f);
  expectNear(spark.transform().up(), normal, 1e-4f);
  // The shortest arc turns about the axis square to both the world's up and the normal.
  const Vec3 axis = glm::normalize(glm::cross(kUp, normal));
  expectNear(spark.transform().rotation() * axis, axis, 1e-4f);
  run(10);
  EXPECT_EQ(count("Spark"), 1);
}

TEST_F(Blasters, WithoutAnAudioSourceNoBulletLeavesAndEveryHeldFrameTriesAgain) {
  open();
  world->removeComponent(*object("/RightHand").get<AudioSource>());
  pull(Hand::Right, 1);
  run(20);
  EXPECT_EQ(count("Bullet"), 0);
  EXPECT_EQ(world->sceneErrors(), 13);  // frames 8 to 20
  EXPECT_NEAR(right().queueTime, 20 * kFrame, 1e-5f);
}

}  // namespace
}  // namespace tf
