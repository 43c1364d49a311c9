// The cost of sound on OpenAL Soft with 32 voices playing, each on an object that circles the
// listener, and the kill reverb on:
//   BM_AudioUpdate: the backend's update of one frame alone (listener, 32 voices placed and
//     checked for their end, the reverb level), nothing rendered;
//   BM_AudioFrameWithMix: a whole frame of a headless run: the world's step, the update and
//     OpenAL Soft rendering 1/72 s of 48 kHz stereo on its loopback device.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_reverb_filter.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio_openal/openal_loopback.h"
#include "engine/core/camera.h"
#include "engine/core/world.h"

namespace {

using namespace tf;

constexpr float kFrame = 1.0f / 72.0f;
constexpr int kVoices = 32;

// Circles the origin and keeps its source's own clip sounding.
struct Circler : Component {
  float angle = 0;  // degrees
  void everyFrame() override {
    angle += 45.0f * kFrame;
    const float radians = glm::radians(angle);
    transform().localPosition = {6 * std::cos(radians), 1, 6 * std::sin(radians)};
    AudioSource& source = object().require<AudioSource>();
    if (!source.isPlaying()) source.play();
  }
};

struct Scene {
  World world{WorldOptions{.seed = 1, .dataDir = "/tmp", .logToStderr = false}};
  OpenAlLoopback* audio = nullptr;
  std::vector<AudioSource*> sources;
  int64_t mixFrames = 0;

  Scene() {
    auto backend = makeOpenAlLoopbackBackend(
        world, {.mix = [this](std::span<const float> block) { mixFrames += static_cast<int64_t>(block.size() / 2); }});
    audio = backend.get();
    world.addSystem(std::make_unique<AudioSystem>(std::move(backend)));
    GameObject& camera = world.createObject("CenterEyeAnchor");
    camera.add<Camera>([](Camera& c) { c.mainCamera = true; });
    camera.add<AudioReverbFilter>([](AudioReverbFilter& r) { r.roomLevel = -1000; });

    AudioClipLoad load = loadAudioClip("content/clips/explosion3.wav", "explosion3");
    const AudioClip* clip = load.clip ? &world.assets().add<AudioClip>("explosion3", load.clip) : nullptr;
    for (int i = 0; i < kVoices; ++i) {
      GameObject& creature = world.createObject("Creature");
      sources.push_back(&creature.add<AudioSource>([&](AudioSource& s) { s.clip = {clip, "explosion3"}; }));
      creature.add<Circler>([&](Circler& c) { c.angle = 360.0f * static_cast<float>(i) / kVoices; });
    }
    for (int i = 0; i < 100; ++i) world.step(kFrame);  // every clip uploaded, every voice sounding
  }
};

void BM_AudioUpdate(benchmark::State& state) {
  Scene scene;
  if (!scene.audio || scene.audio->voicesInUse() != kVoices) {
    state.SkipWithError("no loopback device or not every voice playing (run from the repository root)");
    return;
  }
  AudioListener listener;
  listener.reverbRoomLevel = -1000;
  const long before = tf::bench::allocations();
  int64_t frames = 0;
  for (auto _ : state) {
    listener.rotation = angleAxis(static_cast<float>(frames % 360), kUp);
    scene.audio->OpenAlAudio::present(listener, scene.sources);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(tf::bench::allocations() - before) / static_cast<double>(frames);
  state.counters["voices"] = scene.audio->voicesInUse();
}
BENCHMARK(BM_AudioUpdate)->Unit(benchmark::kMicrosecond);

void BM_AudioFrameWithMix(benchmark::State& state) {
  Scene scene;
  if (!scene.audio || scene.audio->voicesInUse() != kVoices) {
    state.SkipWithError("no loopback device or not every voice playing (run from the repository root)");
    return;
  }
  const long before = tf::bench::allocations();
  const int64_t mixBefore = scene.mixFrames;
  int64_t frames = 0;
  for (auto _ : state) {
    scene.world.step(kFrame);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(tf::bench::allocations() - before) / static_cast<double>(frames);
  state.counters["mix_frames_per_frame"] =
      static_cast<double>(scene.mixFrames - mixBefore) / static_cast<double>(frames);
  state.counters["voices"] = scene.audio->voicesInUse();
}
BENCHMARK(BM_AudioFrameWithMix)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
