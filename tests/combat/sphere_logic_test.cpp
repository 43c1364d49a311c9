// The bonus sphere: its two looks, switched every 2 or 3 seconds, and what each look hands to the
// target underneath: colours, points and clips.
#include "combat/sphere_logic.h"

#include <set>

#include "combat/blaster.h"
#include "combat/explosions.h"
#include "engine/anim/animation.h"
#include "tests/combat/combat_scene.h"
#include "tests/combat/target_objects.h"

namespace tf {

namespace {

constexpr Color kStart{0, 1, 0, 1};      // the target's color_start: the plain look
constexpr Color kTargetEnd{0, 0, 1, 1};  // the target's configured color_end
constexpr Color kBonus{1, 1, 0, 1};      // the sphere's color_end: the bonus look
// The bonus look takes its outline from start_variation_Outline and the plain look takes its own
// from end_variation_Outline, so the two constants must match those fields in bonusSphere().
constexpr Color kBonusOutline{1, 0, 1, 1};
constexpr Color kPlainOutline{0, 1, 1, 1};

// Switches, with RandomTime 2 s, fall in these frames (the summed frame times reach 2 s in the
// 145th frame after each).
constexpr int64_t kFirstSwitch = 144, kSecondSwitch = 289, kThirdSwitch = 434;

struct SphereScene : CombatScene {
  SphereLogic& sphere() { return *object("/Bonus").get<SphereLogic>(); }
  Explosions& target() { return *object("/Bonus").get<Explosions>(); }
  Animation& player() { return *object("/Bonus").get<Animation>(); }
  // Opens the scene and fixes the interval at 2 s after the first frame drew it.
  void openWithInterval() {
    open(bonusSphere());
    run(1);
    // Has to follow the first frame, which draws a random interval and would overwrite a value set
    // earlier.
    sphere().RandomTime = 2;
  }
  // Leaves frameIndex as the next frame to run, so its effects are not visible yet; runThrough()
  // includes them. The frame must not lie in the past, as the difference would be negative.
  void runTo(int64_t frameIndex) { run(static_cast<int>(frameIndex - frame())); }  // frames before it
  void runThrough(int64_t frameIndex) { runTo(frameIndex + 1); }
  Color lastColor(std::string_view property) {
    const std::vector<ColorWrite> written = colors("/Bonus", property);
    // With nothing written, returns a colour that no look uses, so a comparison fails instead of
    // reading from an empty list.
    return written.empty() ? Color{-1, -1, -1, -1} : written.back().color;
  }
};

class Spheres : public ::testing::Test, public SphereScene {};

TEST(SphereInterval, IsTwoOrThreeWholeSeconds) {
  std::set<float> seen;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    SphereScene s;
    s.world->random().seed(seed);
    s.open(bonusSphere());
    s.run(1);
    seen.insert(s.sphere().RandomTime);
  }
  // Both values must turn up among the 40 seeds and nothing else may, so a constant interval fails
  // as surely as a fractional one.
  EXPECT_EQ(seen, (std::set<float>{2, 3}));
}

TEST(SpherePoints, DependOnTheSwitchesBeforeTheKillAndTheFlashRestoresTheLooksColour) {
  struct Case {
    const char* what;
    int64_t fireAt;
    int points;
    Color afterFlash;
  };
  // Each shot falls 50 frames after a switch or the start. The 31 frames run from there end well
  // before the next switch, so the last "_Color" write is the end of the flash and not a change of
  // look.
  const Case cases[] = {
      {"before the first switch: the target's own", 50, 2 * 50, kTargetEnd},
      {"plain look: multiplier 1", kFirstSwitch + 50, 1 * 50, kStart},
      {"bonus look: scor with multiplier 1", kSecondSwitch + 50, 1 * 30, kBonus},
      {"plain look again: scor stays", kThirdSwitch + 50, 1 * 30, kStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SphereScene s;
    s.openWithInterval();
    s.runTo(c.fireAt);
    // Makes the blaster ready to fire at once, so a single frame with the trigger down gives one
    // bullet, enough for a target with Life 10.
    s.object("/RightHand").get<Shooting1>()->queueTime = Blaster::kShotInterval;
    s.pull(Hand::Right, 1);
    s.run(1);
    s.pull(Hand::Right, 0);
    s.run(30);
    EXPECT_EQ(s.match().NumKills, 1);
    EXPECT_EQ(s.match().NewPoint, static_cast<float>(c.points));
    EXPECT_EQ(s.lastColor("_Color"), c.afterFlash);
  }
}

TEST_F(Spheres, LooksAlternateFromThePlainOne) {
  openWithInterval();
  runThrough(kFirstSwitch);
  EXPECT_EQ(sphere().ChangeBonusColor_Time, 0);
  EXPECT_EQ(lastColor("_Color"), kStart);
  EXPECT_EQ(lastColor("_OutlineColor"), kPlainOutline);
  EXPECT_TRUE(player().isPlaying("SphereScaleBack"));
  EXPECT_EQ(target().color_end, kStart);
  // The plain look lowers the target's multiplier from 2 to 1 and the sphere's own from 4 to 1. It
  // comes first, so the configured 4 never shows in the points, not even in the bonus look.
  EXPECT_EQ(target().scoreBonus, 1);
  EXPECT_EQ(sphere().scoreBonus, 1) << "its own multiplier goes with the plain look";
  EXPECT_EQ(target().score, 50);

  runThrough(kSecondSwitch);
  EXPECT_EQ(lastColor("_Color"), kBonus);
  EXPECT_EQ(lastColor("_OutlineColor"), kBonusOutline);
  EXPECT_TRUE(player().isPlaying("SphereScale"));
  EXPECT_EQ(target().color_end, kBonus);
  EXPECT_EQ(target().scoreBonus, 1);
  EXPECT_EQ(target().score, 30);

  runThrough(kThirdSwitch);
  EXPECT_EQ(lastColor("_Color"), kStart);
  EXPECT_EQ(target().score, 30) << "the plain look leaves the points";
  // Hits leave the outline alone, so its writes count the switches: one for each of the three.
  EXPECT_EQ(colors("/Bonus", "_OutlineColor").size(), 3u);
}

TEST_F(Spheres, LinesRunWhileTheLooksClipAndThePointsAnimationAreIdle) {
  openWithInterval();
  EXPECT_TRUE(player().isPlaying("SphereLines"));
  player().play("ScoreText");
  // Half a second, so the 1 s ScoreText is still playing.
  run(36);
  EXPECT_FALSE(player().isPlaying("SphereLines")) << "not asked for while ScoreText plays";
  runTo(100);  // ScoreText (1 s) is over
  EXPECT_TRUE(player().isPlaying("SphereLines"));

  runThrough(kFirstSwitch);
  EXPECT_TRUE(player().isPlaying("SphereScaleBack"));
  EXPECT_FALSE(player().isPlaying("SphereLines"));
  runTo(kFirstSwitch + 40);  // SphereScaleBack (0.5 s) is over
  EXPECT_TRUE(player().isPlaying("SphereLines"));
}

TEST_F(Spheres, ALongFrameMakesOneSwitchAndTheCountStartsAgain) {
  openWithInterval();
  world->step(5);
  EXPECT_EQ(sphere().ChangeBonusColor_Time, 0);
  EXPECT_EQ(colors("/Bonus", "_OutlineColor").size(), 1u);
  // 100 frames are about 1.4 s, short of the 2 s interval. If the 3 s left over from the long
  // frame had been carried on, another switch would show up here.
  run(100);
  EXPECT_EQ(colors("/Bonus", "_OutlineColor").size(), 1u);
}

TEST_F(Spheres, WithoutATargetEverySwitchStopsAtItsFirstAccessAndIsTriedAgain) {
  open(bonusSphere());
  world->removeComponent(*object("/Bonus").get<Explosions>());
  run(1);
  sphere().RandomTime = 2;
  runThrough(kFirstSwitch + 10);
  // Frames 144 to 154 each try the switch and fail: 11 errors. The time is not reset by a failed
  // attempt, so the next frame tries again.
  EXPECT_EQ(world->sceneErrors(), 11);
  EXPECT_GT(sphere().ChangeBonusColor_Time, 2) << "not reset";
  // The target is needed before the outline is written, so a failed switch leaves no half-changed
  // look.
  EXPECT_TRUE(colors("/Bonus", "_OutlineColor").empty());
}

}  // namespace
}  // namespace tf
