// The cost of the animation step and of sound requests in a busy scene: 300 animation players
// (a third of them cross-fading back and forth), 50 animation controllers taking triggers, 100
// particle systems near their pool's limit, and 100 audio sources playing a one-shot every frame.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "engine/anim/animation.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"

namespace {

using namespace tf;

constexpr float kFrame = 1.0f / 72.0f;

// Parses a two-second looping clip and hands it to the world's assets, and the returned reference
// points at that stored asset. The position climbs to `height` at 1 s and is back at 0 at 2 s, so
// it loops without a jump, while the rotation and colour snap back to their first keys at the
// wrap.
AnimationClipRef addClip(World& world, const char* name, float height) {
  const Json doc = {{"length", 2},
                    {"wrap", "loop"},
                    {"position",
                     {{{"time", 0}, {"value", {0, 0, 0}}},
                      {{"time", 1}, {"value", {0, height, 0}}},
                      {{"time", 2}, {"value", {0, 0, 0}}}}},
                    {"rotation", {{{"time", 0}, {"value", {0, 0, 0}}}, {{"time", 2}, {"value", {0, 90, 0}}}}},
                    {"color",
                     {{"property", "_Color"},
                      {"keys", {{{"time", 0}, {"value", {1, 1, 1, 1}}}, {{"time", 2}, {"value", {1, 0, 0, 1}}}}}}}};
  return {&world.assets().add<AnimationClip>(name, parseAnimationClip(doc, name).clip), name};
}

// Cross-fades between its player's two clips every second.
struct Fader : Component {
  float clock = 0;
  bool toAction = true;
  void everyFrame() override {
    clock += world().time().delta;
    if (clock < 1) return;
    clock = 0;
    // The names must match those given to addClip. A fade of 0.3 s is over well before the next
    // one starts a second later.
    object().require<Animation>().crossFade(toAction ? "Action" : "Idle", 0.3f);
    toAction = !toAction;
  }
};

// Gives its controller a trigger every half second.
struct Presser : Component {
  float clock = 0;
  bool pressed = false;
  void everyFrame() override {
    clock += world().time().delta;
    if (clock < 0.5f) return;
    clock = 0;
    // The trigger names have to match the ones in the layer's transitions built below.
    object().require<Animator>().setTrigger(pressed ? "Normal" : "Pressed");
    pressed = !pressed;
  }
};

struct Shooter : Component {
  AudioClipRef blast;
  void everyFrame() override { object().require<AudioSource>().playOneShot(blast); }
};

void BM_AnimationAndSound(benchmark::State& state) {
  World world(WorldOptions{.seed = 1, .dataDir = "/tmp", .logToStderr = false});
  AnimationSystem& animation = useAnimation(world);
  int colourWrites = 0;
  // Counts the colour writes instead of applying them. It is installed before the warm-up, so
  // those frames are counted too.
  animation.setColorWriter([&](GameObject&, const std::string&, Color) { ++colourWrites; });
  useHeadlessAudio(world, /*keepRecords=*/false);
  const AnimationClipRef idle = addClip(world, "Idle", 1), action = addClip(world, "Action", 3);
  // The clip is given only a name and a length. At 72 frames a second 0.2 s spans 14.4 frames, so
  // shots requested every frame overlap on each source.
  auto blast = std::make_shared<AudioClip>();
  blast->name = "Blast";
  blast->length = 0.2f;
  const AudioClipRef blastRef{&world.assets().add<AudioClip>("Blast", blast), "Blast"};

  for (int i = 0; i < 300; ++i) {
    GameObject& o = world.createObject("Support");
    o.add<Animation>([&](Animation& a) {
      a.clip = idle;
      a.clips = {action};
    });
    if (i % 3 == 0) o.add<Fader>();
  }
  for (int i = 0; i < 50; ++i) {
    GameObject& o = world.createObject("Button");
    o.add<Animator>([&](Animator& a) {
      AnimatorLayer layer;
      layer.states = {{"Normal", idle, 1}, {"Pressed", action, 1}};
      layer.transitions = {{-1, "Pressed", 1, 0.1f}, {-1, "Normal", 0, 0.1f}};
      a.layers = {layer};
    });
    o.add<Presser>();
  }
  for (int i = 0; i < 100; ++i)
    world.createObject("Fx").add<ParticleSystem>([](ParticleSystem& p) {
      // 90 particles a second living 1 s settle at about 90 alive, just under the limit of 100.
      p.emissionRate = 90;
      p.lifetime = 1;
      p.maxParticles = 100;
    });
  for (int i = 0; i < 100; ++i) {
    GameObject& o = world.createObject("Gun");
    o.add<AudioSource>();
    o.add<Shooter>().blast = blastRef;
  }
  // 200 frames are about 2.8 s: longer than one clip loop and a particle's life, and enough for
  // two cross-fades and five triggers.
  for (int i = 0; i < 200; ++i) world.step(kFrame);  // reach the steady state

  // Read after the warm-up, so building the scene and its first frames stay out of the figure.
  const long before = bench::allocations();
  int64_t frames = 0;
  for (auto _ : state) {
    world.step(kFrame);
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(bench::allocations() - before) / static_cast<double>(frames);
  // The 200 is the warm-up's frame count and must change with that loop, since colourWrites is
  // never reset.
  state.counters["colour_writes_per_frame"] = static_cast<double>(colourWrites) / static_cast<double>(frames + 200);
}
BENCHMARK(BM_AnimationAndSound)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
