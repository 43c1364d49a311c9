// Colour pulsing: the blinking RandomColors and the clock-driven SoundInTact.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <optional>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "scenery/color_pulsing.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

// Steps a small scene with a renderer and a collider and checks what two colour components write
// to the renderer's material. RandomColors has to flip collider and colour together once its
// interval has passed, and SoundInTact has to derive its colour from the game clock alone. The
// shared material is watched as well, since changes belong in the renderer's own copy.
constexpr Color kStart{0, 0, 0, 0};
constexpr Color kEnd{1, 0.5f, 0.25f, 1};
constexpr Color kPlain{0.3f, 0.3f, 0.3f, 1};

// A scenery object: a renderer on a shared material and a collider the scene left disabled.
struct Pulsing {
  // The member initialisers below run before this body, so world already exists here.
  Pulsing() {
    world->addSystem(std::make_unique<PhysicsWorld>());
    auto shared = std::make_shared<Material>();
    shared->name = "Shared";
    shared->setColor("_Color", kPlain);
    // Only a plain pointer is kept, so the material lives on through the world's assets once the
    // local shared pointer is gone.
    material = shared.get();
    world->assets().add<Material>("Shared", shared);
  }
  GameObject& make() {
    GameObject& o = world->createObject("Coral");
    o.add<Renderer>([&](Renderer& r) { r.materials = {MaterialRef{material, "Shared"}}; });
    o.add<Collider>().setEnabled(false);
    return o;
  }
  std::unique_ptr<World> world = testing::makeWorld();
  const Material* material = nullptr;
};

void expectColor(std::optional<Color> actual, Color expected) {
  // Without a colour the helper returns here, so the lines below do not read an empty optional.
  ASSERT_TRUE(actual);
  EXPECT_FLOAT_EQ(actual->r, expected.r);
  EXPECT_FLOAT_EQ(actual->g, expected.g);
  EXPECT_FLOAT_EQ(actual->b, expected.b);
  EXPECT_FLOAT_EQ(actual->a, expected.a);
}

TEST(RandomColors, EqualBoundsSwitchAtExactlyThatInterval) {
  constexpr float kDt = 0.125f;  // s, exact in binary
  Pulsing scene;
  GameObject& coral = scene.make();
  auto& blink = coral.add<RandomColors>([](RandomColors& c) {
    c.min = c.max = 0.5f;
    c.color_start = kStart;
    c.color_end = kEnd;
  });
  const Collider& collider = coral.require<Collider>();
  const Renderer& renderer = coral.require<Renderer>();
  struct Expect {
    bool colliderOn;
    Color color;
  };
  // Four steps of 0.125 s add up to exactly 0.5 s, so the switch falls in the fourth step (index
  // 3) and again in the eighth and twelfth. Until the first switch the collider stays off and the
  // plain colour remains.
  const Expect afterFrame[] = {{false, kPlain}, {false, kPlain}, {false, kPlain}, {true, kEnd},
                               {true, kEnd},    {true, kEnd},    {true, kEnd},    {false, kStart},
                               {false, kStart}, {false, kStart}, {false, kStart}, {true, kEnd}};
  for (size_t i = 0; i < std::size(afterFrame); ++i) {
    SCOPED_TRACE(i);
    scene.world->step(kDt);
    EXPECT_EQ(blink.RandTime, 0.5f);
    EXPECT_EQ(collider.enabled(), afterFrame[i].colliderOn);
    expectColor(renderer.material().color("_Color"), afterFrame[i].color);
  }
  expectColor(scene.material->color("_Color"), kPlain);  // the shared material never changes
}

TEST(RandomColors, ZeroBoundsSwitchEveryFrame) {
  Pulsing scene;
  GameObject& coral = scene.make();
  // An interval of 0 has passed in each frame, and as the collider starts disabled the first
  // switch turns it on.
  coral.add<RandomColors>([](RandomColors& c) { c.min = c.max = 0; });
  for (bool on : {true, false, true, false}) {
    scene.world->step(testing::kFrame);
    EXPECT_EQ(coral.require<Collider>().enabled(), on);
  }
}

TEST(RandomColors, IntervalIsDrawnOnceWithinBoundsAndStandsStillAtTimeScaleZero) {
  Pulsing scene;
  GameObject& coral = scene.make();
  auto& blink = coral.add<RandomColors>();
  scene.world->time().scale = 0;
  // 20 s of real time is twice the longest interval, so a component that ignored the time scale
  // would have switched by now.
  testing::run(*scene.world, 72 * 20);
  EXPECT_FALSE(coral.require<Collider>().enabled());
  // No own copy of the material means that no colour has been written yet.
  EXPECT_FALSE(coral.require<Renderer>().hasOwnCopy(0));
  EXPECT_EQ(blink.TimeSet, 0);
  EXPECT_GE(blink.RandTime, 5);
  EXPECT_LE(blink.RandTime, 10);
  const float drawn = blink.RandTime;
  scene.world->time().scale = 1;
  testing::run(*scene.world, 72 * 25);  // several switches
  // 25 s hold at least two switches even at the longest interval of 10 s, so a new draw at each
  // switch would show here.
  EXPECT_EQ(blink.RandTime, drawn);
}

// With BPMs at 1 the share climbs from 0 to 1 in one second and falls back in the next, a period
// of 2 s. At 4.25 s two periods are over and the third climb has reached 0.25.
TEST(SoundInTact, TriangleWaveOnTheGameClock) {
  struct Case {
    double t;  // s of game clock
    float f;   // share of the way from colorStart to colorEnd
  } cases[] = {{0, 0}, {0.5, 0.5f}, {1, 1}, {1.5, 0.5f}, {2, 0}, {3, 1}, {4, 0}, {4.25, 0.25f}};
  for (bool toon : {false, true}) {
    Pulsing scene;
    GameObject& coral = scene.make();
    auto& pulse = coral.add<SoundInTact>([&](SoundInTact& s) {
      s.BPMs = 1;
      s.colorStart = kStart;
      s.colorEnd = kEnd;
      s.isToonShader = toon;
    });
    scene.world->time().scale = 0;  // the clock stays where it is set
    // One component goes through the whole list while the clock jumps, so the colour must follow
    // from the clock and not from the frames stepped.
    for (const Case& c : cases) {
      SCOPED_TRACE(c.t);
      scene.world->time().clock = c.t;
      scene.world->step(testing::kFrame);
      // kStart is zero in each channel, so the blend is just kEnd times the share: at 0.25 red is
      // 0.25 and green 0.125.
      const Color expected{kEnd.r * c.f, kEnd.g * c.f, kEnd.b * c.f, kEnd.a * c.f};
      expectColor(pulse.Result, expected);
      const Material& own = coral.require<Renderer>().material();
      expectColor(own.color(toon ? "_OutlineColor" : "_TintColor"), expected);
      // The property of the other shader kind must stay unset, not merely hold another colour.
      EXPECT_FALSE(own.color(toon ? "_TintColor" : "_OutlineColor"));
    }
  }
}

}  // namespace
}  // namespace tf
