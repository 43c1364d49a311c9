// The match controller: energy, alert, the end of the match, hit goals and streak rewards, the
// labels, the score counter, the fog fade and the starts tied to the match time.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/anim/animation.h"
#include "scenery/animation_speed.h"
#include "tests/match/match_scene.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

using testing::kFrame;
using testing::MatchScene;

// MatchScene::kill writes hits, flag and points through the first lookup and adds energy through
// the second. The tests below can only treat one call as one report if both lead to this same
// object, so addresses are compared.
TEST(InZoneSpawn, BothRoutesOfTheKillReportLeadToTheOneController) {
  MatchScene m;
  EXPECT_EQ(&controllerOfCenterEye(*m.world), m.controller);
  EXPECT_EQ(&controllerOfMainCamera(*m.world), m.controller);
}

// With k and NumKills both 0, zero hits already meet a goal of k * 10 = 0. The first frame
// therefore pays a reward without a kill and leaves k at 1 with a goal of 10.
TEST(InZoneSpawn, FirstFrameOpensWithAStreakReward) {
  MatchScene m;
  m.world->step(kFrame);
  InZoneSpawn& c = *m.controller;
  EXPECT_FLOAT_EQ(c.EnergyTime, 500 - kFrame) << "full before the first frame, then draining";
  EXPECT_EQ(c.k, 1);
  EXPECT_EQ(c.GettingScores, 10);
  EXPECT_EQ(m.label("/Hud/Goal"), "GET: 10 HITS");
  EXPECT_EQ(m.restarts, (std::vector<std::string>{"0:GettingText_Anim"}));
  EXPECT_EQ(m.label("/Hud/Hits"), "") << "no kill was shown";
  EXPECT_EQ(m.label("/Hud/Score"), "SCORE: 0");
  EXPECT_TRUE(m.emitting("/Sparks"));
  EXPECT_TRUE(m.emitting("/Sparks/Trail")) << "started with the systems beneath it";
  for (int s = 0; s < 5; ++s) {
    const auto* burst = m.at("/Supports/S" + std::to_string(s)).get<AnimationSpeed>();
    // Supports 0 and 1 carry no components, so the loop must leave before burst is dereferenced.
    if (s < 2) continue;
    EXPECT_TRUE(burst->Move) << "support " << s << " took the request in this frame";
    // The burst sets the speed to 5 and lets it fall by 2 per second, so one frame leaves about
    // 4.972. The drop shows that the support already updated after the request within this step.
    EXPECT_NEAR(m.at("/Supports/S" + std::to_string(s)).get<Animation>()->findState("Swim")->speed, 5 - 2 * kFrame,
                1e-4);
  }
  ASSERT_EQ(m.oneShots().size(), 1u);
  // The clip is picked at random from Extensions, so any of the three names is accepted and the
  // test does not depend on the seed.
  EXPECT_NE(std::string("Arp1 Arp2 Arp3").find(m.oneShots()[0]), std::string::npos);

  // The particles emit for one second of game time.
  testing::run(*m.world, 70);
  // 71 frames have run, 71/72 s, so the second is not over yet. The three frames that follow bring
  // the total to 74 and leave room for float rounding around the limit.
  EXPECT_TRUE(m.emitting("/Sparks"));
  testing::run(*m.world, 3);
  EXPECT_FALSE(m.emitting("/Sparks"));
  EXPECT_FALSE(m.emitting("/Sparks/Trail"));

  // Without kills the counter stays at 0 though it is allowed to climb every frame.
  testing::run(*m.world, 200);
  // The counter may still climb while it equals WantedPoints, both being 0 here. Its rate is twice
  // the latest points, so without a kill it adds 0 each frame.
  EXPECT_EQ(c.CurrentPoints, 0);
  EXPECT_EQ(m.label("/Hud/Score"), "SCORE: 0");
  EXPECT_EQ(c.k, 1);
}

TEST(InZoneSpawn, AlertAndTheEndOfTheMatchFollowTheEnergyLeft) {
  struct Row {
    float energy;  // after step 1 of the watched frame
    bool alert;
    bool over;
  };
  // The values lie on and just beside each limit: 20 raises the alert and 20.001 does not, 0 ends
  // the match and 0.001 does not. Both comparisons therefore include the limit itself.
  const Row rows[] = {
      {20, true, false}, {20.001f, false, false}, {0.001f, true, false}, {0, true, true}, {-0.5f, true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.energy);
    MatchScene m;
    // The opening reward has to be over before the watched frame, or its clip and its particles
    // would mix with what that frame does.
    m.world->step(kFrame);
    m.world->time().scale = 0;  // frame time 0: the energy stays as set
    m.controller->EnergyTime = row.energy;
    // The opening reward's clip is dropped here. The exact counts below, and oneShots() at the
    // end, then cover the watched frame and what follows it.
    m.audio->clearRecords();
    m.world->step(kFrame);
    EXPECT_EQ(m.at("/Hud/Alert").activeSelf(), row.alert);
    EXPECT_EQ(m.controller->game_over, row.over);
    EXPECT_EQ(m.at("/Hud/EnergyBar").activeSelf(), !row.over);
    EXPECT_EQ(m.at("/Hud/Aim").activeSelf(), !row.over);
    EXPECT_EQ(m.at("/Hud/FadeIn").activeSelf(), row.over);
    if (!row.over) {
      EXPECT_TRUE(m.audio->records().empty());
      continue;
    }
    // The music stops, then the break clip plays once over it.
    ASSERT_EQ(m.audio->records().size(), 2u);
    EXPECT_EQ(m.audio->records()[0].op, SoundOp::Stop);
    EXPECT_EQ(m.audio->records()[1].op, SoundOp::PlayOnce);
    EXPECT_EQ(m.audio->records()[1].clip, "Break");
    // Time runs again so that the controller passes through 100 ordinary frames with the energy
    // used up; none of them may play the break clip again.
    m.world->time().scale = 1;
    testing::run(*m.world, 100);
    EXPECT_EQ(m.oneShots(), (std::vector<std::string>{"Break"})) << "the match ends once";
    EXPECT_TRUE(m.at("/Hud/Alert").activeSelf()) << "the alert stays shown";
  }
}

TEST(InZoneSpawn, AKillJustBelowCapacityShowsAFullBarAndTopsUpToCapacity) {
  MatchScene m;
  m.world->step(kFrame);
  // The kill's 2 lift 498.5 to 500.5 and the frame drains 1/72, which leaves about 500.486. The
  // bar's fraction would be about 1.001 without its clamp, and the energy is cut to 500 only
  // afterwards.
  m.controller->EnergyTime = 500 - 1.5f;
  m.kill(10);
  m.world->step(kFrame);
  EXPECT_EQ(m.energyBar(), 1) << "drawn before the cut, clamped";
  EXPECT_EQ(m.controller->EnergyTime, 500);
  m.world->step(kFrame);
  // Had the surplus survived the last frame, the energy would still be above 500 and the bar would
  // stay at 1. A fraction just below 1 shows that draining restarted from exactly 500.
  EXPECT_FLOAT_EQ(m.energyBar(), (500 - kFrame) / 500);
}

TEST(InZoneSpawn, HitGoalsGrowByTenAndTheCompletingHitShowsZero) {
  MatchScene m;
  m.world->step(kFrame);  // opening reward: the goal is 10
  m.restarts.clear();
  for (int hit = 1; hit <= 9; ++hit) {
    m.kill(5);
    m.world->step(kFrame);
  }
  EXPECT_EQ(m.label("/Hud/Hits"), "HITS: 9");
  EXPECT_EQ(m.label("/Hud/Goal"), "GET: 10 HITS");
  EXPECT_EQ(m.controller->k, 1);

  m.restarts.clear();
  m.kill(5);
  m.world->step(kFrame);
  // The frame number has already moved on when step returns, so the frame that just ran is one
  // less. The very first frame is reported as 0.
  const std::string frame = std::to_string(m.world->time().frame - 1);
  EXPECT_EQ(m.controller->k, 2);
  EXPECT_EQ(m.controller->NumKills, 0);
  EXPECT_EQ(m.label("/Hud/Goal"), "GET: 20 HITS");
  EXPECT_EQ(m.label("/Hud/Hits"), "HITS: 0") << "hits towards the new goal";
  // The order matters: the reward resets NumKills before the hit label is written. With the two
  // steps swapped, the completing hit would show HITS: 10 instead of 0.
  EXPECT_EQ(m.restarts, (std::vector<std::string>{frame + ":GettingText_Anim", frame + ":KillText_Anim"}));
  EXPECT_EQ(m.oneShots().size(), 2u);

  // The next goal takes 20 further hits, the one after 30; every clip of Extensions gets its turn.
  for (int hit = 1; hit <= 19; ++hit) {
    m.kill(5);
    m.world->step(kFrame);
  }
  EXPECT_EQ(m.controller->k, 2);
  m.kill(5);
  m.world->step(kFrame);
  EXPECT_EQ(m.label("/Hud/Goal"), "GET: 30 HITS");
  for (int reward = 0; reward < 30; ++reward) {
    // Setting NumKills straight to the goal earns one reward per frame without hundreds of kills.
    // Thirty random picks from three clips leave little chance of missing one, and the fixed seed
    // makes the outcome repeatable.
    m.controller->NumKills = m.controller->k * 10;
    m.world->step(kFrame);
  }
  const std::vector<std::string> shots = m.oneShots();
  EXPECT_EQ(std::set<std::string>(shots.begin(), shots.end()), (std::set<std::string>{"Arp1", "Arp2", "Arp3"}));
}

TEST(InZoneSpawn, TwoKillReportsBeforeOneStepAddUpExceptForThePoints) {
  MatchScene m;
  m.world->step(kFrame);
  // The energy is set far below the capacity of 500, so the 2 + 2 from the kills are added in full
  // and not cut.
  m.controller->EnergyTime = 100;
  m.restarts.clear();
  m.kill(10);
  m.kill(30);
  m.world->step(kFrame);
  EXPECT_EQ(m.controller->NumKills, 2);
  EXPECT_EQ(m.controller->WantedPoints, 30) << "only the last report's points";
  EXPECT_FLOAT_EQ(m.controller->EnergyTime, 104 - kFrame);
  EXPECT_EQ(m.label("/Hud/Hits"), "HITS: 2");
  EXPECT_EQ(m.restarts.size(), 1u) << "the hit label is updated once";
  // ShowKilling is a plain flag, not a count: two reports raise it once and one step clears it,
  // which is why the label restarts once although NumKills is 2.
  EXPECT_FALSE(m.controller->ShowKilling);
}

TEST(InZoneSpawn, ScoreCounterClimbsAtTwiceTheLatestPointsStopsPastTheGoalAndResumes) {
  MatchScene m;
  m.world->step(kFrame);
  m.kill(36);
  m.world->step(kFrame);
  EXPECT_NEAR(m.controller->CurrentPoints, 1, 1e-4) << "72 points per second, one frame";
  testing::run(*m.world, 100);
  const float stopped = m.controller->CurrentPoints;
  EXPECT_GT(stopped, 36);
  // At 1 point per frame the counter is close to 36 after 36 frames. Rounding decides whether that
  // already counts as past the goal, so it stops just above 36 or near 37 and only a range can be
  // checked.
  EXPECT_LE(stopped, 37 + 1e-3) << "overshoots by at most one frame's step";
  EXPECT_EQ(m.label("/Hud/Score"), "SCORE: " + std::to_string(int(stopped)));
  testing::run(*m.world, 100);
  EXPECT_EQ(m.controller->CurrentPoints, stopped);

  m.kill(20);  // the counter now runs at 40 per second towards 56
  m.world->step(kFrame);
  EXPECT_NEAR(m.controller->CurrentPoints, stopped + 40 * kFrame, 1e-3);
  testing::run(*m.world, 200);
  EXPECT_GT(m.controller->CurrentPoints, 56);
  // The goal is 36 + 20 = 56, built on the earlier goal and not on the overshot counter. A frame
  // now adds 40/72, about 0.56, which bounds the new overshoot.
  EXPECT_LE(m.controller->CurrentPoints, 56 + 40 * kFrame + 1e-3);
}

TEST(InZoneSpawn, AMatchThatEndsWhileTheCounterClimbsKeepsTheLowerValue) {
  MatchScene m;
  m.world->step(kFrame);
  m.kill(100);
  // This must follow kill(), which adds 2 to the energy at once. After four frames 3.5 frames'
  // worth of energy has become minus half a frame.
  m.controller->EnergyTime = 3.5f * kFrame;  // runs out in the fourth frame
  testing::run(*m.world, 4);
  ASSERT_TRUE(m.controller->game_over);
  const float result = m.controller->CurrentPoints;
  // The rate is 2 * 100 per second, so four frames give 800/72, about 11.11; the label cuts that
  // to 11.
  EXPECT_NEAR(result, 4 * 200 * kFrame, 1e-3) << "steps 6-9 ran once more in the frame of the end";
  EXPECT_EQ(m.label("/Hud/Score"), "SCORE: 11");

  // Reports after the end change the fields, but nothing consumes them; the match stays over.
  m.kill(50);
  testing::run(*m.world, 100);
  EXPECT_EQ(m.controller->CurrentPoints, result);
  EXPECT_EQ(m.controller->WantedPoints, 100);
  EXPECT_TRUE(m.controller->ShowKilling);
  // One hit comes from the kill before the end and one from the kill after it.
  EXPECT_EQ(m.controller->NumKills, 2);
  EXPECT_TRUE(m.controller->game_over);
  EXPECT_EQ(m.label("/Hud/Score"), "SCORE: 11") << "the score label keeps its last text";
}

TEST(InZoneSpawn, AStreakRewardStillPlaysInTheFrameTheMatchEnds) {
  MatchScene m;
  m.world->step(kFrame);
  for (int hit = 1; hit <= 9; ++hit) {
    m.kill(5);
    m.world->step(kFrame);
  }
  m.kill(5);
  // Set after the tenth kill, whose 2 energy would otherwise keep the match going. Half a frame's
  // energy runs out in the very step that also completes the goal of 10 hits.
  m.controller->EnergyTime = kFrame / 2;
  m.world->step(kFrame);
  EXPECT_TRUE(m.controller->game_over);
  EXPECT_EQ(m.controller->k, 2);
  EXPECT_EQ(m.label("/Hud/Goal"), "GET: 20 HITS");
  const std::vector<std::string> shots = m.oneShots();
  // The three are the opening reward's clip, the break clip and the clip of this reward, in that
  // order.
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[1], "Break") << "the end is detected first, then the reward plays";
}

TEST(InZoneSpawn, FogFadesFrom0_0007To0_0001InThreeSecondsOnlyWhenAsked) {
  for (bool fading : {true, false}) {
    SCOPED_TRACE(fading);
    MatchScene m(Json{{"FogFading", fading}});
    testing::run(*m.world, 72);
    // The fade covers 0.0006 in three seconds, 0.0002 per second, so one second takes 0.0007 to
    // 0.0005.
    EXPECT_NEAR(m.controller->FadingTime, fading ? 0.0005f : 0.0007f, 1e-7);
    EXPECT_EQ(m.render->fog.density, fading ? m.controller->FadingTime : 0.05f);
    testing::run(*m.world, 2 * 72 + 10);
    // 226 frames have run, ten more than the 216 of three seconds. The exact comparison holds
    // because the value stops at its lower limit instead of sinking further.
    EXPECT_EQ(m.controller->FadingTime, fading ? 0.0001f : 0.0007f);
    EXPECT_EQ(m.render->fog.density, fading ? 0.0001f : 0.05f) << "without the fade the fog is never written";
  }
}

TEST(InZoneSpawn, StartsTiedToTheMatchTimeComeOnceInTheFrameThatReachesThem) {
  struct Row {
    float startAt;      // SpawnTime before the first frame
    int framesToReach;  // frames until SpawnTime reaches 30 or 90
    bool clonesEntry9;  // Spawnin (30 s) clones, Spawnin1 (90 s) does nothing
  };
  // Both values start 0.1 s short of their mark, which is 7.2 frames, so the eighth frame is the
  // first to reach it: 29.9 + 7/72 is about 29.997 and 29.9 + 8/72 about 30.011.
  const Row rows[] = {{29.9f, 8, true}, {89.9f, 8, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.startAt);
    MatchScene m(Json{{"SpawnTime", row.startAt}});
    testing::run(*m.world, row.framesToReach - 1);
    const size_t pending = m.world->pendingRoutines();  // the opening reward's cooldown
    m.world->step(kFrame);
    EXPECT_EQ(m.world->pendingRoutines(), pending + 1);
    // Five seconds are 360 frames. The check after 358 finds no clone yet and the three frames
    // that follow pass the mark, with slack for rounding.
    testing::run(*m.world, 5 * 72 - 2);
    EXPECT_EQ(m.world->findPath("/Player/E9"), nullptr) << "not before five seconds";
    testing::run(*m.world, 3);
    GameObject* clone = m.world->findPath("/Player/E9");
    EXPECT_EQ(clone != nullptr, row.clonesEntry9);
    if (clone) {
      const Vec3 d = clone->transform().position() - m.at("/Player").transform().position();
      EXPECT_NEAR(glm::length(d - Vec3{828, -143, 297}), 0, 1e-2);
    }
    // Another 60 s carry the first row beyond 90 s as well, so both starts have had their turn
    // there and neither may leave a routine waiting.
    testing::run(*m.world, 60 * 72);
    EXPECT_EQ(m.world->pendingRoutines(), 0u) << "once per match";
    // The player's own child, CenterEyeAnchor, accounts for one; a second is the clone.
    EXPECT_EQ(m.at("/Player").transform().children().size(), row.clonesEntry9 ? 2u : 1u);
  }
}

TEST(InZoneSpawn, SceneErrorsAbandonTheFrameAtTheStepThatNeedsThem) {
  {  // No clip to pick: the reward stops at its sound, after particles, supports and cooldown.
    MatchScene m(Json{{"Extensions", Json::array()}});
    m.world->step(kFrame);
    EXPECT_TRUE(m.world->log().contains(
        "scene error: InZoneSpawn on /Player/CenterEyeAnchor (every frame): Extensions has 0 entries, needs entry 0"));
    EXPECT_TRUE(m.emitting("/Sparks"));
    EXPECT_TRUE(m.at("/Supports/S4").get<AnimationSpeed>()->Move);
    // The reward breaks off before k is raised, so zero hits still meet the goal of 0 and the next
    // frame tries the same reward again.
    EXPECT_EQ(m.controller->k, 0);
    EXPECT_EQ(m.label("/Hud/Score"), "") << "later steps did not run";
    m.world->step(kFrame);
    EXPECT_EQ(m.world->sceneErrors(), 2) << "the next frame runs as usual, to the same step";
    EXPECT_FLOAT_EQ(m.controller->EnergyTime, 500 - 2 * kFrame);
  }
  {  // No alert: every frame ends at step 3, so the match never ends.
    // An energy of 0.05 s lasts 3.6 frames, so ten frames are well past the point where the match
    // would otherwise end.
    MatchScene m(Json{{"Alert", nullptr}, {"MaxEnergyTime", 0.05f}});
    testing::run(*m.world, 10);
    EXPECT_EQ(m.world->sceneErrors(), 10);
    EXPECT_TRUE(m.world->log().contains(
        "scene error: InZoneSpawn on /Player/CenterEyeAnchor (every frame): reference Alert is none"));
    EXPECT_FALSE(m.controller->game_over);
    EXPECT_EQ(m.energyBar(), 0) << "the bar, step 2, is still drawn";
  }
}

}  // namespace
}  // namespace tf
