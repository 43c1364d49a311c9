// The animation player: which clips play after which requests, their times and speeds, fades,
// and the pose they leave on the object.
#include <gtest/gtest.h>

#include "engine/anim/animation.h"
#include "tests/anim/anim_fixture.h"

namespace tf {
namespace {

using testing::kFrame;

struct Player : AnimWorld {
  Animation& anim = world->createObject("Sphere").add<Animation>([&](Animation& a) {
    a.playAutomatically = false;
    a.clips = {slide("SphereScale", 1, "once"), slide("SphereLines", 2, "loop"), slide("Open", 1, "hold")};
  });
};

// Each step: a request (or none), then some frames; then what plays and where it is.
TEST(Animation, PlayRequestStartsAClipStopsTheOthersAndNeverRewindsARunningOne) {
  struct Step {
    const char* request;  // "" for none
    int frames;
    const char* playing;  // the one clip playing afterwards, "" for none
    float time;           // its time
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a request every frame leaves the clip running",
       {{"SphereLines", 10, "SphereLines", 10 * kFrame},
        {"SphereLines", 1, "SphereLines", 11 * kFrame},
        {"SphereLines", 1, "SphereLines", 12 * kFrame}}},
      {"another clip stops the first and starts from its beginning",
       {{"SphereLines", 30, "SphereLines", 30 * kFrame},
        {"SphereScale", 1, "SphereScale", kFrame},
        {"", 0, "SphereScale", kFrame}}},
      {"returning to a stopped clip starts it over",
       {{"SphereLines", 30, "SphereLines", 30 * kFrame},
        {"SphereScale", 5, "SphereScale", 5 * kFrame},
        {"SphereLines", 1, "SphereLines", kFrame}}},
      {"a once clip stops at its end and rewinds", {{"SphereScale", 71, "SphereScale", 71 * kFrame}, {"", 1, "", 0}}},
      {"a loop clip starts over", {{"SphereLines", 150, "SphereLines", 150 * kFrame - 2}}},
      {"a hold clip stays at its end, playing", {{"Open", 100, "Open", 1}, {"Open", 1, "Open", 1}}},
      {"a once clip that ended plays again on request",
       {{"SphereScale", 80, "", 0}, {"SphereScale", 1, "SphereScale", kFrame}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Player p;
    for (const Step& s : c.steps) {
      if (*s.request) p.anim.play(s.request);
      testing::run(*p.world, s.frames);
      for (const char* name : {"SphereScale", "SphereLines", "Open"}) {
        const bool expected = std::string(name) == s.playing;
        EXPECT_EQ(p.anim.isPlaying(name), expected) << name;
        EXPECT_NEAR(p.anim.state(name).time, expected ? s.time : 0, 1e-4) << name;
      }
    }
  }
}

TEST(Animation, ClipTimeAdvancesByFrameTimeTimesSpeed) {
  Player p;
  p.anim.play("SphereLines");
  p.anim.state("SphereLines").speed = 0.5f;
  p.run(1);
  EXPECT_NEAR(p.anim.state("SphereLines").time, 0.5f, 1e-4);
  p.anim.state("SphereLines").speed = 0;  // holds, still playing
  p.run(1);
  EXPECT_NEAR(p.anim.state("SphereLines").time, 0.5f, 1e-4);
  EXPECT_TRUE(p.anim.isPlaying("SphereLines"));
  p.anim.setSpeedOfEveryState(3);
  for (const AnimationState& s : p.anim.states()) EXPECT_EQ(s.speed, 3) << s.name();
  p.world->time().scale = 0;  // game time stands still
  p.run(1);
  EXPECT_NEAR(p.anim.state("SphereLines").time, 0.5f, 1e-4);
  p.world->time().scale = 1;
  p.run(0.25f);
  EXPECT_NEAR(p.anim.state("SphereLines").time, 1.25f, 1e-3);
  EXPECT_NEAR(p.anim.object().transform().localPosition.x, 1.25f, 1e-3);  // the keys reach the object
}

// A player with nothing to play is left out of the animation step until something starts it.
TEST(Animation, APlayerThatStoppedOrWasHiddenAnimatesAgain) {
  Player p;
  p.anim.play("SphereScale");
  p.run(2);  // the once clip has ended: nothing plays
  p.anim.crossFade("SphereLines", 0.5f);
  p.run(0.25f);
  EXPECT_NEAR(p.anim.state("SphereLines").time, 18 * kFrame, 1e-4);
  p.anim.object().setActive(false);
  p.run(0.25f);  // hidden: time stands still for it
  EXPECT_NEAR(p.anim.state("SphereLines").time, 18 * kFrame, 1e-4);
  p.anim.object().setActive(true);
  p.run(0.25f);
  EXPECT_NEAR(p.anim.state("SphereLines").time, 36 * kFrame, 1e-4);
}

TEST(Animation, OnceClipLeavesItsLastPose) {
  Player p;
  p.anim.play("SphereScale");
  p.run(2);
  EXPECT_FALSE(p.anim.isPlaying("SphereScale"));
  EXPECT_NEAR(p.anim.object().transform().localPosition.x, 1, 1e-5);
}

TEST(Animation, CrossFadeMovesThePoseOverTheFadeAndStopsTheClipsFadedOut) {
  AnimWorld w;
  Animation& anim = w.world->createObject("Support").add<Animation>([&](Animation& a) {
    a.clip = w.slide("Idle", 100, "loop", /*y=*/0);
    a.clips = {w.slide("Action", 100, "loop", /*y=*/10)};
  });
  w.run(1);
  EXPECT_TRUE(anim.isPlaying("Idle"));  // the default clip plays by itself
  anim.crossFade("Action", 0.5f);
  w.run(0.25f);
  EXPECT_NEAR(anim.state("Action").weight(), 0.5f, 0.02f);
  EXPECT_NEAR(anim.state("Idle").weight(), 0.5f, 0.02f);
  EXPECT_NEAR(anim.object().transform().localPosition.y, 5, 0.2f);
  EXPECT_NEAR(anim.state("Action").time, 0.25f, 1e-3);  // started from its beginning
  w.run(0.3f);
  EXPECT_FALSE(anim.isPlaying("Idle"));
  EXPECT_EQ(anim.state("Action").weight(), 1);
  EXPECT_NEAR(anim.object().transform().localPosition.y, 10, 1e-4);

  anim.crossFade("Action", 0.5f);  // to the clip already playing alone: it runs on undisturbed
  w.run(0.1f);
  EXPECT_NEAR(anim.state("Action").time, (18 + 22 + 7) * kFrame, 1e-4);  // the frames of 0.25 s, 0.3 s and 0.1 s
  EXPECT_EQ(anim.state("Action").weight(), 1);
}

TEST(Animation, ColourKeysGoToTheColourWriter) {
  AnimWorld w;
  std::vector<std::pair<std::string, Color>> written;
  w.system.setColorWriter([&](GameObject& o, const std::string& property, Color c) {
    if (o.name == "Text") written.emplace_back(property, c);
  });
  w.world->createObject("Text").add<Animation>([&](Animation& a) {
    a.clip = w.clip("ScoreText", R"({"length": 1, "color": {"property": "_Color",
        "keys": [{"time": 0, "value": [1, 1, 1, 1]}, {"time": 1, "value": [1, 1, 1, 0]}]}})");
  });
  w.run(0.5f);
  ASSERT_EQ(written.size(), 36u);  // one write per frame while the clip plays
  EXPECT_EQ(written.back().first, "_Color");
  EXPECT_NEAR(written.back().second.a, 0.5f, 1e-4);
}

TEST(Animation, StartsAndCrossFadesAreEventsAndUnknownClipsSceneErrors) {
  Player p;
  std::vector<std::string> seen;
  p.world->events().setListener(
      [&](int64_t, const char* kind, const Json& f) { seen.push_back(kind + (" " + f.dump())); });
  p.anim.play("SphereLines");
  p.anim.play("SphereLines");  // already playing: not a start
  p.anim.crossFade("Open", 0.3f);
  EXPECT_EQ(seen, (std::vector<std::string>{R"(animation-play {"clip":"SphereLines","object":"/Sphere"})",
                                            R"(animation-crossfade {"clip":"Open","fade":0.3,"object":"/Sphere"})"}));
  EXPECT_THROW(p.anim.play("Missing"), SceneError);
  EXPECT_THROW(p.anim.state("Missing"), SceneError);
  EXPECT_FALSE(p.anim.isPlaying("Missing"));
}

}  // namespace
}  // namespace tf
