// Particle systems: emission, lifetimes, starts and stops with the systems beneath, and a seed
// that replays them.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/anim/particle_system.h"
#include "tests/anim/anim_fixture.h"

namespace tf {
namespace {

using testing::kFrame;

// The settings are made in the callback given to add, so they are in place by the time add
// returns. What is not set here, such as the start speed, keeps the component's default.
ParticleSystem& addSystem(GameObject& o, float rate, int burst, float lifetime, int max = 100,
                          bool playOnAwake = true) {
  return o.add<ParticleSystem>([&](ParticleSystem& p) {
    p.emissionRate = rate;
    p.burst = burst;
    p.lifetime = lifetime;
    p.maxParticles = max;
    p.playOnAwake = playOnAwake;
  });
}

TEST(ParticleSystem, LiveCountFollowsRateBurstLifetimeAndPool) {
  struct Case {
    const char* what;
    float rate;
    int burst;
    float lifetime;
    int max;
    int frames;
    int live;
  };
  // With 72 frames to the second, 144 frames are four lifetimes of 0.5 s, long enough to settle at
  // 36 × 0.5 = 18. The burst lives 36 frames, so it is looked at one frame before and one after
  // its end. In the last case 3 of the 10 particles fit, and 10 frames are too few for one of them
  // to die.
  const Case cases[] = {
      {"steady: rate × lifetime", 36, 0, 0.5f, 100, 144, 18},
      {"a burst at the start", 0, 5, 0.5f, 100, 35, 5},
      {"the burst has lived out", 0, 5, 0.5f, 100, 37, 0},
      {"the pool caps emission", 0, 10, 1, 3, 10, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnimWorld w;
    ParticleSystem& p = addSystem(w.world->createObject("Fx"), c.rate, c.burst, c.lifetime, c.max);
    testing::run(*w.world, c.frames);
    EXPECT_EQ(p.liveCount(), c.live);
  }
}

TEST(ParticleSystem, StartAndStopReachTheSystemsBeneathAndParticlesLiveOut) {
  AnimWorld w;
  // A chain of three, each beneath the one before, and a fourth object outside it that must not
  // react.
  GameObject& burst = w.world->createObject("Burst");
  GameObject& sparks = w.world->createObject("Sparks", &burst);
  GameObject& embers = w.world->createObject("Embers", &sparks);
  GameObject& apart = w.world->createObject("Apart");
  // A rate of 72 gives one particle per frame and a lifetime of 1 s keeps it for 72 frames, so
  // live counts can be read as frames. None starts by itself, which leaves the start to play().
  ParticleSystem* systems[] = {&addSystem(burst, 72, 0, 1, 100, false), &addSystem(sparks, 72, 0, 1, 100, false),
                               &addSystem(embers, 72, 0, 1, 100, false)};
  ParticleSystem& other = addSystem(apart, 72, 0, 1, 100, false);
  std::vector<std::string> seen;
  w.world->events().setListener(
      [&](int64_t, const char* kind, const Json& f) { seen.push_back(kind + (" " + f.dump())); });

  // Called on the topmost system only; the two beneath must start with it in the same frame to
  // reach the same count.
  systems[0]->play();
  testing::run(*w.world, 36);
  for (ParticleSystem* p : systems) {
    EXPECT_TRUE(p->isEmitting()) << p->object().name;
    EXPECT_EQ(p->liveCount(), 36) << p->object().name;
  }
  EXPECT_FALSE(other.isEmitting());

  // Emission ends at once, while the 36 particles already out keep their full lifetime: all are
  // alive 72 frames after the start, one is gone a frame later, and the last goes 36 frames after
  // that. The topmost system keeps emitting and holds steady at 72.
  systems[1]->stop();  // the middle one: itself and what lies beneath
  EXPECT_TRUE(systems[0]->isEmitting());
  EXPECT_FALSE(systems[1]->isEmitting());
  EXPECT_FALSE(systems[2]->isEmitting());
  testing::run(*w.world, 36);
  EXPECT_EQ(systems[2]->liveCount(), 36);  // nothing new, the old ones still alive
  testing::run(*w.world, 1);
  EXPECT_EQ(systems[2]->liveCount(), 35);
  testing::run(*w.world, 36);
  EXPECT_EQ(systems[1]->liveCount(), 0);
  EXPECT_EQ(systems[2]->liveCount(), 0);
  EXPECT_EQ(systems[0]->liveCount(), 72);
  // One event for each call, naming the system it was made on. Those reached beneath it report
  // nothing, nor does a system whose last particle dies.
  EXPECT_EQ(seen, (std::vector<std::string>{R"(particles-start {"object":"/Burst"})",
                                            R"(particles-stop {"object":"/Burst/Sparks"})"}));
}

TEST(ParticleSystem, ASystemWhoseParticlesLivedOutEmitsAgainOnPlay) {
  AnimWorld w;
  ParticleSystem& p = addSystem(w.world->createObject("Fx"), 0, 5, 0.5f);
  testing::run(*w.world, 1);
  // Stopped after the burst is out. The 72 frames that follow are twice the lifetime, so the
  // system is empty when it is played again, and the 5 particles must come from a second burst.
  p.stop();
  testing::run(*w.world, 72);
  EXPECT_EQ(p.liveCount(), 0);
  p.play();
  testing::run(*w.world, 1);
  EXPECT_EQ(p.liveCount(), 5);
}

TEST(ParticleSystem, ParticlesMoveAtStartSpeedAndStandStillWithGameTime) {
  AnimWorld w;
  GameObject& o = w.world->createObject("Fx");
  o.transform().localPosition = {10, 0, 0};
  ParticleSystem& p = addSystem(o, 0, 20, 5);
  // This frame is run apart because it only emits: the particles are at age 0 after it, and the
  // next 72 frames bring them to exactly 1 s.
  testing::run(*w.world, 1);  // emitted at the object
  testing::run(*w.world, 72);
  // A time scale of 0 must leave both age and distance where they were, though the world goes on
  // stepping.
  w.world->time().scale = 0;
  testing::run(*w.world, 72);
  // Stops here on a wrong count, since the loop below would check nothing if no particle were
  // alive.
  ASSERT_EQ(p.liveCount(), 20);
  for (int i = 0; i < p.liveCount(); ++i) {
    EXPECT_NEAR(glm::length(p.particles()[i].position - Vec3{10, 0, 0}), 5, 1e-3);  // 1 s at 5 units per second
    EXPECT_NEAR(p.particles()[i].age, 1, 1e-4);
  }
}

// Positions nobody reads wait for their steps; read late, after a wait longer than the system keeps
// count of, at changing time scales, from an emitter that moves, they are those read every frame.
TEST(ParticleSystem, PositionsReadNowAndThenAreThoseReadEveryFrame) {
  // Two worlds built alike and driven alike, so a difference can come only from when positions are
  // read. The members initialize in this order, and each needs the one above it.
  struct Run {
    AnimWorld w;
    GameObject& fx = w.world->createObject("Fx");
    // At most 40 + 12 × 20 = 280 particles live at once, so the pool of 400 never limits emission.
    ParticleSystem& p = addSystem(fx, 12, 40, 20, 400);
  } everyFrame, nowAndThen;
  struct Stretch {
    int frames;
    float timeScale;
    bool read;  // nowAndThen's positions are compared at its end
  };
  // Runs on across the stretches, so the emitter's path has no jumps between them. The second to
  // fourth stretches make one wait of 50 + 600 + 700 = 1350 frames without a read, over three time
  // scales. At scale 2 the 900 frames are 25 s, longer than a lifetime, so all earlier particles
  // die during that wait.
  int frame = 0;
  for (const Stretch& s : {Stretch{700, 1, true},
                           {50, 0, false},
                           {600, 0.5f, false},
                           {700, 0.25f, true},
                           {900, 2, true},
                           {400, 1, true}}) {
    for (Run* r : {&everyFrame, &nowAndThen}) r->w.world->time().scale = s.timeScale;
    for (int f = 0; f < s.frames; ++f, ++frame)
      for (Run* r : {&everyFrame, &nowAndThen}) {
        // Moved before the step and by the same amount in both worlds; particles emitted late must
        // still start from where the emitter was in their own frame.
        r->fx.transform().localPosition = Vec3{std::sin(frame * 0.01f), 0, std::cos(frame * 0.02f)} * 30.0f;
        testing::run(*r->w.world, 1);
        // Called for its effect alone. Doing the same for the other run would end its wait and
        // leave nothing to compare.
        if (r == &everyFrame) r->p.particles();  // brings every position up to date
      }
    if (!s.read) continue;
    SCOPED_TRACE(frame);
    // Equal counts come first, as the loop indexes both lists by one count; the next check keeps
    // two empty systems from passing.
    ASSERT_EQ(nowAndThen.p.liveCount(), everyFrame.p.liveCount());
    ASSERT_GT(nowAndThen.p.liveCount(), 0);
    for (int i = 0; i < everyFrame.p.liveCount(); ++i) {
      const Particle a = everyFrame.p.particles()[i], b = nowAndThen.p.particles()[i];
      // Compares bits and not values within a tolerance: catching up has to give the very same
      // floats, and a small drift from adding steps up differently must show.
      EXPECT_EQ(std::memcmp(&a.position, &b.position, sizeof a.position), 0) << i;
      EXPECT_EQ(std::memcmp(&a.age, &b.age, sizeof a.age), 0) << i;
    }
  }
}

TEST(ParticleSystem, ASeedReplaysParticlesWithoutShiftingTheGamesDraws) {
  // Returns the world's next random draw after 30 frames, and fills positions only in a run with
  // particles.
  auto runOnce = [](bool withParticles, std::vector<Vec3>& positions) {
    AnimWorld w;
    if (withParticles) addSystem(w.world->createObject("Fx"), 100, 10, 2);
    testing::run(*w.world, 30);
    if (withParticles) {
      const ParticleSystem& p = w.world->find("Fx")->require<ParticleSystem>();
      for (int i = 0; i < p.liveCount(); ++i) positions.push_back(p.particles()[i].position);
    }
    // Drawn last: had the particles taken numbers from this generator, the result would differ
    // from that of a world without them.
    return w.world->random().range(0, 1000000);
  };
  std::vector<Vec3> first, second, none;
  const int drawWith = runOnce(true, first);
  EXPECT_EQ(runOnce(true, second), drawWith);
  EXPECT_EQ(first, second);
  // Two empty lists would be equal as well, so the replay counts only if something was emitted.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(runOnce(false, none), drawWith);
}

}  // namespace
}  // namespace tf
