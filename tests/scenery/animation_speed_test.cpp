// The streak burst: a slow-motion animation jumps to high speed and slows down again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/anim_types.h"
#include "engine/anim/animation.h"
#include "engine/anim/animation_system.h"
#include "scenery/animation_speed.h"
#include "scenery/scenery_types.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

using testing::kFrame;

// A support whose player holds a looping "Swim" and the "Action" clip the burst fades to.
struct Support {
  std::unique_ptr<World> world;
  // Both pointers refer to components owned by world and are valid only as long as it lives.
  AnimationSpeed* burst = nullptr;
  Animation* player = nullptr;
  std::vector<int64_t> crossFades;  // frames in which the player faded to "Action"

  explicit Support(const std::string& fields = R"("AnimString": "Swim")") {
    registerAnimTypes();
    registerSceneryTypes();
    world = testing::makeWorld();
    useAnimation(*world);
    // The clips are stored before the scene opens, since its text refers to them by name.
    for (const char* name : {"Swim", "Action"}) {
      auto clip = std::make_shared<AnimationClip>();
      clip->name = name;
      clip->length = 2;
      clip->wrap = WrapMode::Loop;
      world->assets().add<AnimationClip>(name, clip);
    }
    testing::openScene(*world, R"({"scene": "Game", "objects": [{"name": "Support", "components": [
        {"type": "Animation", "fields": {"clip": "Swim", "clips": ["Swim", "Action"]}},
        {"type": "AnimationSpeed", "fields": {)" +
                                   fields + R"(}}]}]})");
    GameObject& o = *world->findPath("/Support");
    burst = o.get<AnimationSpeed>();
    player = o.get<Animation>();
    // The listener keeps this, so a Support must stay at the address where it was built. It is set
    // after the scene has opened, so only later fades are collected.
    world->events().setListener([this](int64_t frame, const char* kind, const Json& f) {
      if (std::string(kind) == "animation-crossfade" && f["clip"] == "Action") crossFades.push_back(frame);
    });
  }
  float stateSpeed() const { return player->findState("Swim")->speed; }
};

TEST(AnimationSpeed, RestsAtAFifthOfNormalSpeedUntilAsked) {
  Support s;
  testing::run(*s.world, 100);
  EXPECT_FLOAT_EQ(s.stateSpeed(), 0.2f);
  EXPECT_FALSE(s.burst->Move);
  // The resting 0.2 goes straight to the animation state, so Speed still has its initial 0.
  EXPECT_EQ(s.burst->Speed, 0) << "the burst speed is untouched until a burst";
  EXPECT_TRUE(s.crossFades.empty());
}

TEST(AnimationSpeed, BurstJumpsToFiveAndDecaysAtTwoPerSecond) {
  Support s(R"("AnimString": "Swim", "Action": true)");  // asked for at t = 0
  s.world->step(kFrame);
  // The request sets 5 and the same frame already takes off 2/72, which leaves about 4.972.
  EXPECT_FLOAT_EQ(s.stateSpeed(), 5 - 2 * kFrame) << "the decay starts in the frame of the request";
  EXPECT_FALSE(s.burst->Action);
  EXPECT_TRUE(s.burst->Move);
  EXPECT_EQ(s.crossFades, (std::vector<int64_t>{0}));
  // One frame of a 0.3 s fade is 1/21.6 of it, a weight of about 0.046.
  EXPECT_NEAR(s.player->findState("Action")->weight(), 1 / (0.3f * 72), 1e-3) << "fading in over 0.3 s";

  testing::run(*s.world, 71);  // one second in
  // 72 frames have run in all, so the speed is 5 - 2 × 1 = 3.
  EXPECT_NEAR(s.stateSpeed(), 3, 1e-3);
  EXPECT_TRUE(s.burst->Move);

  // 5 - 2t falls to 0.2 or less at t = 2.4 s: in frame 173 of 1/72 s (172 gives 0.222).
  testing::run(*s.world, 172 - 72);
  EXPECT_TRUE(s.burst->Move);
  EXPECT_NEAR(s.stateSpeed(), 5 - 2 * 172 * kFrame, 1e-3);
  s.world->step(kFrame);
  EXPECT_FALSE(s.burst->Move);
  EXPECT_FLOAT_EQ(s.burst->Speed, 0.2f);
  // After 173 frames the state has 5 - 346/72, about 0.194. Speed is set to 0.2 when the burst
  // ends, but that value is not passed on to the state.
  EXPECT_NEAR(s.stateSpeed(), 5 - 2 * 173 * kFrame, 1e-3) << "the state keeps the last decayed speed, below 0.2";
  // The end of the burst fades to "Action" a second time. Frames count from 0, so the 173rd step
  // is frame 172.
  EXPECT_EQ(s.crossFades, (std::vector<int64_t>{0, 172}));

  testing::run(*s.world, 50);
  EXPECT_NEAR(s.stateSpeed(), 5 - 2 * 173 * kFrame, 1e-3) << "and holds it while resting";
  EXPECT_EQ(s.crossFades.size(), 2u);
}

TEST(AnimationSpeed, RequestDuringTheDecayRestartsTheBurst) {
  struct Row {
    const char* what;
    std::vector<int> requests;  // frames in which Action is set before the step
  };
  // In the first row the burst from frame 0 has decayed to about 3.61 when the second request
  // arrives. In the second row the requests follow each other without a pause.
  const Row rows[] = {{"mid-decay", {0, 50}}, {"two successive frames", {49, 50}}, {"one request", {50}}};
  std::vector<float> trajectory[3];
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(rows[r].what);
    Support s;
    for (int frame = 0; frame < 300; ++frame) {
      for (int at : rows[r].requests)
        if (at == frame) s.burst->Action = true;
      s.world->step(kFrame);
      // Before frame 50 the rows differ by design, so only the 250 frames from there on are
      // compared.
      if (frame >= 50) trajectory[r].push_back(s.stateSpeed());
    }
    EXPECT_FLOAT_EQ(trajectory[r].front(), 5 - 2 * kFrame) << "back to 5 in frame 50";
  }
  // Exact equality is meant here: a new request starts again from 5 and takes nothing over from
  // the burst it interrupts.
  EXPECT_EQ(trajectory[0], trajectory[2]);
  EXPECT_EQ(trajectory[1], trajectory[2]);
}

TEST(AnimationSpeed, StandsStillAtTimeScaleZero) {
  Support s(R"("AnimString": "Swim", "Action": true)");
  s.world->step(kFrame);
  s.world->time().scale = 0;
  // 500 frames are far more than the 173 a burst lasts, so a decay on real time would have ended
  // it.
  testing::run(*s.world, 500);
  EXPECT_FLOAT_EQ(s.stateSpeed(), 5 - 2 * kFrame);
  EXPECT_TRUE(s.burst->Move);
}

TEST(AnimationSpeed, AStateThePlayerLacksIsASceneError) {
  Support s(R"("AnimString": "Glide", "Action": true)");
  s.world->step(kFrame);
  EXPECT_TRUE(
      s.world->log().contains("scene error: AnimationSpeed on /Support (before the first frame): the Animation of "
                              "/Support has no clip named Glide"));
  EXPECT_TRUE(s.world->log().contains(
      "scene error: AnimationSpeed on /Support (every frame): the Animation of /Support has no clip named Glide"));
  // The request had set Speed to 5 before the missing state stopped the step, so not even the
  // first frame's decay was taken off.
  EXPECT_EQ(s.burst->Speed, 5) << "abandoned at the step that needed the state";
}

}  // namespace
}  // namespace tf
