// Destructible targets: bullet hits, the kill and its report to the match controller, the kill
// reverb, the removals and the fixed lifetimes.
#include "combat/explosions.h"

#include "combat/blaster.h"
#include "combat/target_effects.h"
#include "engine/anim/animation.h"
#include "engine/audio/audio_reverb_filter.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/ui/text3d.h"
#include "tests/combat/combat_scene.h"
#include "tests/combat/target_objects.h"

namespace tf {
namespace {

constexpr Color kGreen{0, 1, 0, 1};  // color_start
// Must equal the color_end that creature() writes into its JSON; the flash test expects this
// colour once the red has ended.
constexpr Color kBlue{0, 0, 1, 1};   // color_end
constexpr Color kRed{1, 0, 0, 1};    // Shooting_Color

// Stands apart from the gtest fixture so that the table tests can build a fresh world for each
// case, while Targets inherits the same helpers for the single-scene tests.
struct TargetScene : CombatScene {
  Explosions& target(const std::string& name) { return *object("/" + name + " Nest/" + name).get<Explosions>(); }
  float reverb() { return object("/CenterEyeAnchor").get<AudioReverbFilter>()->roomLevel; }
  // Fires the right blaster until `hits` hit effects are out (or 5 s have passed).
  void fireUntilHits(int hits) {
    // The count runs over the whole scene, not over this call: after 9 hits, asking for 10 waits
    // for one more. If the number is already reached, no frame runs and nothing is fired. On
    // success the loop stops right after the frame of the hit, which is why callers take frame() -
    // 1 as the hit's frame.
    pull(Hand::Right, 1);
    for (int i = 0; i < 360 && count("Puff") < hits; ++i) run(1);
    pull(Hand::Right, 0);
  }
  // The frames in which an explosion clip played on `name`.
  std::vector<int64_t> killFrames(const std::string& path) const {
    // "Boom" is the only explosion clip creature() configures, so each matching record stands for
    // one kill of that target.
    std::vector<int64_t> frames;
    for (const SoundRecord& r : audio->records())
      if (r.object == path && r.clip == "Boom") frames.push_back(r.frame);
    return frames;
  }
};

class Targets : public ::testing::Test, public TargetScene {};

TEST(TargetKill, LifeMultiplierAndPointsDecideTheKillingBulletAndTheReport) {
  struct Case {
    const char* what;
    float life;
    int scoreBonus;
    int bullets;  // the one that kills
    const char* text;
    int points;
  };
  // A bullet takes 10 from Life, so 100 lasts until the 10th hit, while 5 is used up by the first.
  // The points are the target's score of 50 times scoreBonus: 50 * 3 = 150.
  const Case cases[] = {
      {"default target: the 10th bullet", 100, 1, 10, "+50", 50},
      {"life 5: the first bullet", 5, 1, 1, "+50", 50},
      {"scoreBonus 3", 100, 3, 10, "+150", 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TargetScene s;
    s.open(creature("Crab", {2, 0, 50}));
    Explosions& crab = s.target("Crab");
    crab.Life = c.life;
    crab.scoreBonus = c.scoreBonus;
    Renderer& look = *crab.object().get<Renderer>();

    // Stops one bullet short of the kill to show that nothing is reported early. With life 5 this
    // asks for 0 hits, so the checks below see the untouched target.
    s.fireUntilHits(c.bullets - 1);
    EXPECT_FLOAT_EQ(crab.Life, c.life - 10 * static_cast<float>(c.bullets - 1));
    EXPECT_TRUE(look.enabled());
    EXPECT_EQ(s.match().NumKills, 0);

    s.fireUntilHits(c.bullets);
    // Life ends at exactly 0 even when the bullet takes more than was left, as with 5 - 10.
    EXPECT_EQ(crab.Life, 0);
    EXPECT_EQ(crab.score, c.points);
    EXPECT_EQ(s.object("/Crab Nest/Crab Points").get<Text3D>()->text, c.text);
    EXPECT_TRUE(crab.object().get<Animation>()->isPlaying("ScoreText"));
    EXPECT_FALSE(look.enabled());
    EXPECT_FALSE(crab.object().get<Collider>()->enabled());
    EXPECT_EQ(s.match().NumKills, 1);
    EXPECT_TRUE(s.match().ShowKilling);
    EXPECT_EQ(s.match().NewPoint, static_cast<float>(c.points));
    EXPECT_EQ(s.match().EnergyTime, 2);
    EXPECT_EQ(s.reverb(), -1000);
    // Every hit kicks; the killing one explodes first.
    std::vector<std::string> sounds = s.sounds("/Crab Nest/Crab");
    // One kick for each bullet plus one explosion: 10 bullets give 11 sounds, with "Boom" second
    // to last. Only the first four letters of the last are compared because either Kick1 or Kick2
    // may be picked.
    ASSERT_EQ(sounds.size(), static_cast<size_t>(c.bullets + 1));
    EXPECT_EQ(sounds[sounds.size() - 2], "Boom");
    EXPECT_EQ(sounds.back().substr(0, 4), "Kick");

    // Bullets after the kill pass through; the nest goes 2 s after the kill, the target with it.
    const int64_t killed = s.frame() - 1;
    // Asks for a hit that can't come, so the loop fires for its full 360 frames and gives later
    // bullets every chance to strike.
    s.fireUntilHits(c.bullets + 1);
    EXPECT_EQ(s.count("Puff"), c.bullets);
    s.run(200);
    // 2 s at 72 frames a second are 144 frames. The removal was recorded when it happened, so it
    // can still be checked long afterwards.
    EXPECT_EQ(s.removedIn("/Crab Nest"), killed + 144);
  }
}

TEST_F(Targets, EveryHitTakesTheBulletsColliderAndFlashesAndTheFlashEndsAfterAFifthOfASecond) {
  open(creature("Crab", {2, 0, 50}));
  fireUntilHits(1);
  const int64_t first = frame() - 1;
  GameObject& bullet = object("/Bullet");
  EXPECT_EQ(bullet.get<Collider>(), nullptr) << "the bullet flies on without its collider";
  // The volume is 3 deep around z = 50, so 51.5 is its far face: the bullet has already passed
  // through by the end of the frame in which it hit.
  EXPECT_GT(bullet.transform().position().z, 51.5f);
  ASSERT_EQ(clonesOf("Puff").size(), 1u);
  // Where the bullet met the volume: its radius short of the near face.
  expectNear(clonesOf("Puff")[0]->position, Vec3(2, 0, 48.4f), 1e-3f);
  fireUntilHits(2);
  const int64_t second = frame() - 1;
  // Shots about 0.1 s apart need 7.2 frames, so the next one falls on the 8th.
  EXPECT_EQ(second - first, 8);
  run(30);
  // A fifth of a second is 14.4 frames, so the colour returns in the 15th. The second hit comes 8
  // frames after the first and doesn't cancel the first restore: blue is written at first + 15 and
  // again at first + 23.
  EXPECT_EQ(colors("/Crab Nest/Crab", "_Color"),
            (std::vector<ColorWrite>{{first, kRed}, {second, kRed}, {first + 15, kBlue}, {second + 15, kBlue}}));
  EXPECT_EQ(target("Crab").Life, 80);
}

TEST_F(Targets, AContactByAnythingButABulletChangesNothing) {
  open(creature("Crab", {2, 0, 50}) + R"(,
    {"name": "Fish", "position": [2, 0, 40], "components": [
      {"type": "Collider", "fields": {"shape": "sphere", "radius": 0.5}},
      {"type": "Body", "fields": {"velocity": [0, 0, 100], "useGravity": false}}]})");
  // At 100 units a second, 30 frames carry the fish about 42 units, from z = 40 to beyond 80,
  // right through the target.
  run(30);
  EXPECT_GT(object("/Fish").transform().position().z, 55) << "the fish swam through";
  EXPECT_EQ(target("Crab").Life, 100);
  EXPECT_TRUE(sounds("/Crab Nest/Crab").empty());
  EXPECT_EQ(count("Puff"), 0);
  EXPECT_TRUE(colors("/Crab Nest/Crab", "_Color").empty());
  EXPECT_NE(object("/Fish").get<Collider>(), nullptr);
}

TEST_F(Targets, TwoKillsInOneFrameAddUpAndTheLaterPointsStay) {
  open(creature("Crab", {2, 0, 50}) + "," + creature("Eel", {-2, 0, 50}));
  target("Crab").Life = 10;
  target("Eel").Life = 10;
  // Gives the two targets different points, so that NewPoint shows which report came last.
  target("Eel").score = 70;
  pull(Hand::Left, 1);
  pull(Hand::Right, 1);
  run(15);
  const std::vector<int64_t> crab = killFrames("/Crab Nest/Crab"), eel = killFrames("/Eel Nest/Eel");
  ASSERT_EQ(crab.size(), 1u);
  ASSERT_EQ(eel, crab) << "both die in one frame";
  EXPECT_EQ(match().NumKills, 2);
  EXPECT_EQ(match().EnergyTime, 4);
  // Each kill is felt strongly in both hands, beside the shots' light pulses.
  std::vector<CombatScene::Pulse> strong;
  for (const CombatScene::Pulse& p : pulses)
    if (p.amplitude == kKillPulseAmplitude) strong.push_back(p);
  // Each kill pulses left and then right, so two kills give four entries, all in the same frame.
  EXPECT_EQ(strong, (std::vector<CombatScene::Pulse>{{crab[0], "left", kKillPulseAmplitude},
                                                     {crab[0], "right", kKillPulseAmplitude},
                                                     {crab[0], "left", kKillPulseAmplitude},
                                                     {crab[0], "right", kKillPulseAmplitude}}));
  // The later report is the one whose explosion clip was asked for last.
  std::string later;
  for (const SoundRecord& r : audio->records())
    if (r.clip == "Boom") later = r.object;
  // Which of the two contacts is handled first is left open; the test only requires that NewPoint
  // belongs to the later one.
  EXPECT_EQ(match().NewPoint, later == "/Eel Nest/Eel" ? 70 : 50);
}

TEST_F(Targets, TheKillReverbLastsAFifthOfASecondAndTheFirstRestoreEndsALaterKillsEarly) {
  // Two creatures one behind the other: the second bullet passes the dead first one.
  open(creature("Crab", {2, 0, 30}) + "," + creature("Eel", {2, 0, 34}));
  target("Crab").Life = 10;
  target("Eel").Life = 10;
  // Holds one level per frame from frame 0 on, so a recorded frame number serves directly as an
  // index below.
  std::vector<float> levels;
  pull(Hand::Right, 1);
  for (int i = 0; i < 50; ++i) {
    run(1);
    levels.push_back(reverb());
    if (i == 16) pull(Hand::Right, 0);  // two shots
  }
  const std::vector<int64_t> first = killFrames("/Crab Nest/Crab"), second = killFrames("/Eel Nest/Eel");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NEAR(static_cast<double>(second[0] - first[0]), 8, 1) << "about 0.1 s apart";
  for (int64_t f = 0; f < 50; ++f) {
    SCOPED_TRACE(f);
    // With kills 8 frames apart, the second would hold the reverb until first + 23 on its own, but
    // the first kill's restore at first + 15 already brings it back to -10000.
    const bool raised = f >= first[0] && f < first[0] + 15;  // the second kill's reverb ends with the first's
    EXPECT_EQ(levels[static_cast<size_t>(f)], raised ? -1000 : -10000);
  }
}

TEST(TargetLifetime, SphereAndHydraRemoveTheSelectedHolderWhetherKilledOrNot) {
  struct Case {
    const char* what;
    bool sphere, hydra, other;
    const char* removed;  // the object that goes
    int64_t frame;        // 7 s or 15 s after the first frame
    bool targetGoes;
  };
  // At 72 frames a second, 7 s are 504 frames and 15 s are 1080. No trigger is pulled in any case,
  // so the lifetime alone causes the removal. With Other set, only the points object goes, and the
  // nest and target stay.
  const Case cases[] = {
      {"sphere", true, false, false, "/Crab Nest", 504, true},
      {"hydra", false, true, false, "/Crab Nest", 1080, true},
      {"sphere with Other: ParentOther's object only", true, false, true, "/Crab Nest/Crab Points", 504, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TargetScene s;
    s.open(creature("Crab", {2, 0, 50}));
    Explosions& crab = s.target("Crab");
    crab.Sphere = c.sphere;
    crab.Hydra = c.hydra;
    crab.Other = c.other;
    // Two extra frames make sure that the removal frame itself has run, since counting starts at
    // frame 0.
    s.run(static_cast<int>(c.frame) + 2);
    EXPECT_EQ(s.removedIn(c.removed), c.frame);
    EXPECT_EQ(s.exists("/Crab Nest/Crab"), !c.targetGoes);
  }
}

TEST_F(Targets, WithOtherTheTextPlaysTheKillAnimationAndTheRemovalTakesParentOther) {
  open(creature("Crab", {2, 0, 50}));
  Explosions& crab = target("Crab");
  crab.Life = 10;
  crab.Other = true;
  fireUntilHits(1);
  const int64_t killed = frame() - 1;
  // Other moves the points animation from the target to the object named by Scores, so exactly one
  // of the two may be playing it.
  EXPECT_TRUE(object("/Crab Nest/Crab Points").get<Animation>()->isPlaying("ScoreText"));
  EXPECT_FALSE(object("/Crab Nest/Crab").get<Animation>()->isPlaying("ScoreText"));
  run(150);
  EXPECT_EQ(removedIn("/Crab Nest/Crab"), killed + 144);
  EXPECT_EQ(removedIn("/Crab Nest/Crab Points"), killed + 144);
  EXPECT_TRUE(exists("/Crab Nest")) << "ParentOther1 is left alone";
}

TEST_F(Targets, AContactArrivingAfterTheKillKillsAgain) {
  open(creature("Crab", {2, 0, 50}));
  Explosions& crab = target("Crab");
  crab.Life = 10;
  crab.scoreBonus = 3;
  fireUntilHits(1);
  GameObject& late = world->createObject("Late");
  // The tag is what makes this a bullet to the target: the object has no body and never moves,
  // whereas the untagged fish in the test above is ignored.
  late.tag = "Bullet";
  Collider& lateCollider = late.add<Collider>([](Collider& c) { c.isTrigger = false; });
  // Calls the contact handler directly, because the kill has switched off the target's collider.
  // The call removes the late object's collider, so lateCollider must not be used after it.
  crab.triggerContact(lateCollider);
  EXPECT_EQ(crab.Life, 0);
  // A kill multiplies score in place, so the second starts from the first one's result: 50 * 3 =
  // 150, then 150 * 3 = 450.
  EXPECT_EQ(crab.score, 450);
  EXPECT_EQ(object("/Crab Nest/Crab Points").get<Text3D>()->text, "+450");
  EXPECT_EQ(match().NumKills, 2);
  EXPECT_EQ(match().NewPoint, 450);
  EXPECT_EQ(match().EnergyTime, 4);
  EXPECT_EQ(late.get<Collider>(), nullptr);
}

TEST(TargetSceneErrors, AMissingPieceStopsTheHitOrKillWhereItIsNeeded) {
  struct Case {
    const char* what;
    std::function<void(TargetScene&)> spoil;
    float life;          // after the one bullet, from 10
    bool hidden;         // the kill got as far as hiding the target
    int kills;           // reported to the controller
    size_t sounds;       // played on the target
    const char* logged;  // in the scene error's line
  };
  // Together the cases pin down the order within a killing hit: Life reaches 0, the explosion clip
  // is picked, the target is hidden, the reverb is raised, the kill is reported, and last the kick
  // is played. An error at one step skips all the later ones, so the missing reverb costs both the
  // report and the kick.
  const Case cases[] = {
      {"no kick clips: the hit stops at the pick, after the kill",
       [](TargetScene& s) { s.target("Crab").Kick_Sounds.clear(); }, 0, true, 1, 1, "Kick_Sounds has 0 entries"},
      {"no explosion clips: the kill stops at its first step",
       [](TargetScene& s) { s.target("Crab").Explosions_Sounds.clear(); }, 0, false, 0, 0,
       "Explosions_Sounds has 0 entries"},
      {"no reverb on the camera: the report is not sent",
       [](TargetScene& s) { s.world->removeComponent(*s.object("/CenterEyeAnchor").get<AudioReverbFilter>()); }, 0,
       true, 0, 1, "has no AudioReverbFilter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TargetScene s;
    s.open(creature("Crab", {2, 0, 50}));
    s.target("Crab").Life = 10;
    c.spoil(s);
    s.fireUntilHits(1);
    // Must end the case when no error was logged, because back() on an empty list is undefined.
    ASSERT_EQ(s.world->sceneErrors(), 1);
    EXPECT_NE(s.world->log().captured().back().text.find(c.logged), std::string::npos)
        << s.world->log().captured().back().text;
    EXPECT_EQ(s.target("Crab").Life, c.life);
    EXPECT_EQ(!s.object("/Crab Nest/Crab").get<Renderer>()->enabled(), c.hidden);
    EXPECT_EQ(s.match().NumKills, c.kills);
    EXPECT_EQ(s.sounds("/Crab Nest/Crab").size(), c.sounds);
  }
}

}  // namespace
}  // namespace tf
