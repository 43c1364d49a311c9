// The flower target: leaves that bullets kill, a head that opens, fades its plane, counts the
// leaves and finally removes the flower, and the late hit effect of every part.
#include "combat/animation_flower.h"

#include <functional>

#include "combat/blaster.h"
#include "engine/anim/animation.h"
#include "engine/audio/audio_reverb_filter.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "scenery/scenery_motion.h"
#include "tests/combat/combat_scene.h"
#include "tests/combat/target_objects.h"

namespace tf {
namespace {

using testing::kFrame;

constexpr Color kWhite{1, 1, 1, 1};          // ColorStart
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};  // ColorEnd
constexpr Color kRed{1, 0, 0, 1};            // Shooting_Color

// Adds shortcuts for the flower's parts to the combat scene. The lookups go through object(),
// which throws once a part has been removed, so check exists() first where that can happen.
struct FlowerScene : CombatScene {
  AnimationFlower& head() { return *object("/Flower/Head").get<AnimationFlower>(); }
  AnimationFlower& leaf(int i) { return *object("/Flower/Leaf" + std::to_string(i)).get<AnimationFlower>(); }
  AnimationState& opening() { return object("/Flower/Head").get<Animation>()->state("AbstractFlower_Anim1"); }
  // Fires one bullet from the right blaster.
  void shoot() {
    // A full interval of gathered trigger time makes the very next held frame fire. Releasing the
    // trigger after that one frame keeps it to a single bullet.
    object("/RightHand").get<Shooting1>()->queueTime = Blaster::kShotInterval;
    pull(Hand::Right, 1);
    run(1);
    pull(Hand::Right, 0);
  }
  // Each leaf kill plays "Boom", so the frames of those sounds serve as the kill times, in the
  // order they were recorded.
  std::vector<int64_t> killFrames() const {
    std::vector<int64_t> frames;
    for (const SoundRecord& r : audio->records())
      if (r.clip == "Boom") frames.push_back(r.frame);
    return frames;
  }
};

class Flowers : public ::testing::Test, public FlowerScene {};

TEST(FlowerLeaf, DiesAtTheBulletItsLifeAllows) {
  for (float life : {0.0f, 20.0f}) {
    SCOPED_TRACE(life);
    FlowerScene s;
    s.open(flower(1, 8));
    s.leaf(0).Life = life;
    // A life of 0 falls to the first bullet, a life of 20 survives one and falls to the second;
    // either way Life reads 0 afterwards.
    const int bullets = life == 0 ? 1 : 2;
    for (int i = 0; i < bullets - 1; ++i) {
      s.shoot();
      // Twelve frames are ample for the flight: a bullet covers about 1000 / 72 = 13.9 units per
      // frame and the leaf is some 39 units from the muzzle.
      s.run(12);
    }
    EXPECT_TRUE(s.killFrames().empty());
    s.shoot();
    s.run(12);
    EXPECT_EQ(s.killFrames().size(), 1u);
    EXPECT_EQ(s.leaf(0).Life, 0);
    EXPECT_EQ(s.head().KillLeaf, 1);
  }
}

TEST_F(Flowers, AKilledLeafFlashesThenTurnsGreyReportsAHitAndPointsButNoEnergyAndGoes) {
  open(flower(1, 8));
  run(1);
  shoot();
  run(100);
  const std::vector<int64_t> kills = killFrames();
  ASSERT_EQ(kills.size(), 1u);
  // The later times are counted from the kill frame k at 72 frames per second, rounded up to whole
  // frames: 0.2 s is 14.4 frames, so k + 15, and 0.9 s is 64.8 frames, so k + 65.
  const int64_t k = kills[0];
  // Both restores, the hit's and the kill's, run 0.2 s later and end on ColorEnd.
  EXPECT_EQ(colors("/Flower/Leaf0", "_Color"),
            (std::vector<ColorWrite>{
                {0, kWhite}, {k, kRed}, {k + 15, kWhite}, {k + 15, kGrey}, {k + 15, kWhite}, {k + 15, kGrey}}));
  EXPECT_EQ(match().NumKills, 1);
  EXPECT_TRUE(match().ShowKilling);
  EXPECT_EQ(match().NewPoint, 50);
  EXPECT_EQ(match().EnergyTime, 0);
  EXPECT_EQ(removedIn("/Flower/Leaf0"), k + 65);  // 0.9 s
  EXPECT_EQ(sounds("/Flower/Leaf0"), (std::vector<std::string>{"Boom", "Kick1"}));
  EXPECT_NE(object("/Bullet").get<Collider>(), nullptr) << "the bullet is left alone";
}

TEST_F(Flowers, OneBulletKillsEveryLeafInItsPath) {
  open(flower(3, 8));
  shoot();
  run(10);
  // The bullet is not used up by a kill: one clone of it yields three kills, three effects and
  // three counts at the head.
  EXPECT_EQ(killFrames().size(), 3u);
  EXPECT_EQ(count("Puff"), 3);
  EXPECT_EQ(count("Bullet"), 1);
  EXPECT_EQ(head().KillLeaf, 3);
  EXPECT_EQ(match().NumKills, 3);
}

TEST_F(Flowers, KickClipOnEveryContactOfAnyPartAndNothingElseForNonBullets) {
  open(flower(1, 8) + R"(,
    {"name": "Fish", "position": [2, 0, 30], "components": [
      {"type": "Collider", "fields": {"shape": "sphere", "radius": 0.2}},
      {"type": "Body", "fields": {"velocity": [0, 0, 300], "useGravity": false}}]},
    {"name": "Crab", "position": [6, 0, 30], "components": [
      {"type": "Collider", "fields": {"shape": "sphere", "radius": 0.2}},
      {"type": "Body", "fields": {"velocity": [0, 0, 300], "useGravity": false}}]})");
  // Fish lies in line with the leaf at x 2, Crab with the head at x 6. At 300 units per second
  // they move about 4.2 units a frame, so both cover the 10 units well within these ten frames.
  // Neither carries the Bullet tag.
  run(10);
  EXPECT_EQ(sounds("/Flower/Leaf0"), std::vector<std::string>{"Kick1"});
  EXPECT_EQ(sounds("/Flower/Head"), std::vector<std::string>{"Kick2"});
  EXPECT_EQ(leaf(0).Life, 0);
  EXPECT_EQ(count("Puff"), 0);
  EXPECT_EQ(head().KillLeaf, 0);
  EXPECT_EQ(colors("/Flower/Leaf0", "_Color").size(), 1u) << "only its start colour";
}

TEST(FlowerHead, IsRemovedWithALastEffectOnceTheConfiguredLeavesAreDown) {
  struct Case {
    // The flower goes 0.3 s after the kill that reaches numJbjs. The third case has more leaves
    // than that number, which shows that kills during the delay still count and that the fifth
    // still turns the flower.
    const char* what;
    int leaves;
    float numJbjs;
    bool shoot;
    bool pushed;
  };
  const Case cases[] = {
      {"NumJbjs 0: 0.3 s after its first frame", 3, 0, false, false},
      {"NumJbjs 3 with three leaves", 3, 3, true, false},
      {"NumJbjs 3, two more leaves die within the 0.3 s", 5, 3, true, true},
      {"NumJbjs 8", 8, 8, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FlowerScene s;
    s.open(flower(c.leaves, c.numJbjs));
    if (c.shoot) s.shoot();
    bool pushed = false;
    for (int i = 0; i < 60; ++i) {
      s.run(1);
      // The stem is sampled frame by frame because it goes with the flower, and looking it up
      // afterwards would throw. The flag remembers whether it was ever seen enabled.
      if (s.exists("/Flower/Head")) pushed = pushed || s.object("/Flower/Stem").get<RotateObject>()->enabled();
    }
    EXPECT_EQ(pushed, c.pushed) << "the flower turns from the fifth leaf kill on";
    const std::vector<int64_t> kills = s.killFrames();
    // The removal is timed from the kill that reaches the configured number: with numJbjs 3 and
    // five leaves that is kills[2], not the last kill. With 0 there is nothing to wait for, so the
    // time runs from frame 0.
    const int64_t last = c.shoot ? kills.at(static_cast<size_t>(c.numJbjs) - 1) : 0;
    EXPECT_EQ(s.removedIn("/Flower"), last + 22);  // 0.3 s
    // The last effect is the head's, where the head was.
    ASSERT_FALSE(s.clonesOf("Puff").empty());
    EXPECT_EQ(s.clonesOf("Puff").back()->frame, last + 22);
    expectNear(s.clonesOf("Puff").back()->position, Vec3(6, 0, 40), 1e-5f);
    // One effect per killed leaf plus the head's own: five kills give six, and without a shot
    // there is just the head's.
    EXPECT_EQ(s.count("Puff"), static_cast<int>(c.shoot ? kills.size() + 1 : 1));
    EXPECT_EQ(kills.size(), c.shoot ? static_cast<size_t>(c.leaves) : 0u);
  }
}

TEST_F(Flowers, OpeningHoldsAtItsMarkThenFifthKillPushesItOnToTheNextAndTurnsTheFlower) {
  open(flower(5, 8));
  // 300 frames are about 4.17 s, and the clip is 6 s long, so a speed of 0 here means the opening
  // was held at its mark, not that the clip ran out.
  run(300);  // past 3.6 s
  EXPECT_EQ(opening().speed, 0);
  EXPECT_NEAR(head().AnimTime, 3.6f, 2 * kFrame);
  EXPECT_FALSE(object("/Flower/Stem").get<RotateObject>()->enabled());

  shoot();
  run(5);
  ASSERT_EQ(killFrames().size(), 5u);
  EXPECT_TRUE(head().push);
  EXPECT_TRUE(object("/Flower/Stem").get<RotateObject>()->enabled());
  EXPECT_EQ(opening().speed, 1);
  // The way from 3.6 to 4.3 s takes about 51 frames, so after 72 the animation must be holding
  // again.
  run(72);
  EXPECT_EQ(opening().speed, 0);
  EXPECT_NEAR(head().AnimTime, 4.3f, 2 * kFrame);
  const float turned = glm::degrees(glm::angle(object("/Flower/Stem").transform().rotation()));
  // 73 frames at 90 / 72 = 1.25 degrees each make 91.25 degrees. The tolerance of 2 degrees allows
  // for the push falling one frame earlier or later.
  EXPECT_NEAR(turned, 90 * 73 * kFrame, 2.0f) << "turning at 90 degrees per second since the push";
  EXPECT_TRUE(exists("/Flower")) << "NumJbjs 8 is not reached";
}

TEST(FlowerPlane, TintAlphaFallsFromItsFadeToZeroUnclamped) {
  struct Case {
    int frames;
    float alpha;
  };
  const Case cases[] = {
      {1, 3.6f - kFrame},          // the start: above 1, passed as it is
      {187, 3.6f - 187 * kFrame},  // 2.6 s: about 1
      {259, 3.6f - 259 * kFrame},  // just short of 3.6 s
      {260, 0},                    // 3.6 s on
      {400, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    FlowerScene s;
    s.open(flower(1, 8));
    s.run(c.frames);
    const std::vector<CombatScene::ColorWrite> tints = s.colors("/Flower/Plane", "_TintColor");
    // The tint is written once per frame from the first one on, and writing continues after the
    // fade has reached 0.
    ASSERT_EQ(tints.size(), static_cast<size_t>(c.frames));
    EXPECT_NEAR(tints.back().color.a, c.alpha, 1e-4f);
    EXPECT_EQ(tints.back().color.r, 1);
  }
}

TEST_F(Flowers, EveryPartSpawnsOneHitEffectAtItsPlaceTwentyNineSecondsAfterItStarted) {
  open(flower(1, 8));
  // Frames count from 0, so this runs up to frame 2085. 29 s are 29 * 72 = 2088 frames, the last
  // of which is frame 2087.
  run(2086);
  EXPECT_EQ(count("Puff"), 0);
  run(100);
  const std::vector<const Clone*> puffs = clonesOf("Puff");
  ASSERT_EQ(puffs.size(), 2u);
  EXPECT_EQ(puffs[0]->frame, 2087);  // 29 s of summed frame times
  EXPECT_EQ(puffs[1]->frame, 2087);
  std::vector<Vec3> at{puffs[0]->position, puffs[1]->position};
  // Both parts spawn in the same frame, so either order is accepted.
  EXPECT_TRUE((at == std::vector<Vec3>{Vec3(6, 0, 40), Vec3(2, 0, 40)}) ||
              (at == std::vector<Vec3>{Vec3(2, 0, 40), Vec3(6, 0, 40)}));
  EXPECT_TRUE(exists("/Flower/Leaf0")) << "nothing is removed";
}

TEST(FlowerSceneErrors, AMissingPieceStopsTheStepThatNeedsIt) {
  struct Case {
    const char* what;
    // Runs after the scene is open but before its first frame, so the piece is missing from the
    // start.
    std::function<void(FlowerScene&)> spoil;
    int errors;        // after the shot and 60 frames
    bool flowerStays;  // NumJbjs 1
    int kills;         // reported
    bool colliderOff;  // the kill got as far as the leaf's collider
    std::vector<std::string> leafSounds;
  };
  const Case cases[] = {
      {"head without a plane: its frame step stops before the removal, every frame",
       [](FlowerScene& s) { s.head().Plane = nullptr; },
       61,
       true,
       1,
       true,
       {"Boom", "Kick1"}},
      {"leaf without a holder: the kill stops at the head's count",
       [](FlowerScene& s) { s.leaf(0).Holder = nullptr; },
       1,
       true,
       1,
       false,
       {"Boom"}},
      {"leaf without kick clips: the contact stops at the pick, after the kill",
       [](FlowerScene& s) { s.leaf(0).Kick_Sounds.clear(); },
       1,
       false,
       1,
       true,
       {"Boom"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FlowerScene s;
    s.open(flower(1, 1));
    c.spoil(s);
    s.shoot();
    // Long enough for the hit, yet short of the 22 frames after which the flower goes, so the leaf
    // can still be looked up below.
    s.run(10);
    EXPECT_EQ(s.match().NumKills, c.kills);
    EXPECT_EQ(!s.object("/Flower/Leaf0").get<Collider>()->enabled(), c.colliderOff);
    EXPECT_EQ(s.sounds("/Flower/Leaf0"), c.leafSounds);
    s.run(50);
    EXPECT_EQ(s.world->sceneErrors(), c.errors);
    EXPECT_EQ(s.exists("/Flower"), c.flowerStays);
  }
}

}  // namespace
}  // namespace tf
