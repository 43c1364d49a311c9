/*
 * Builds a world whose audio backend renders into a float vector, and measures what was rendered.
 * The constructor hands the backend a callback that appends each rendered block to the scene's
 * mix, then gives the backend to an audio system owned by the world. Stepping the world makes new
 * samples arrive there, and step() returns just the part its own frames added. The measuring
 * functions take such interleaved stereo pieces and need nothing from the scene.
 */
#include "tests/audio_openal/loopback_scene.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "engine/audio/audio_system.h"
#include "engine/core/camera.h"
#include "tests/testing/scene_fixture.h"

namespace tf::testing {

LoopbackScene::LoopbackScene() : world(makeWorld()) {
  // The callback writes through this, so a scene must stay at the address where it was
  // constructed.
  auto backend = makeOpenAlLoopbackBackend(*world, {.sampleRate = kRate, .mix = [this](std::span<const float> block) {
                                                      mix.insert(mix.end(), block.begin(), block.end());
                                                    }});
  if (!backend) throw std::runtime_error("OpenAL Soft gave no loopback device");
  // Kept as a plain pointer before ownership moves on; it is valid only while the world keeps the
  // audio system.
  audio = backend.get();
  world->addSystem(std::make_unique<AudioSystem>(std::move(backend)));
  camera = &world->createObject("CenterEyeAnchor");
  camera->add<Camera>([](Camera& c) { c.mainCamera = true; });
  reverb = &camera->add<AudioReverbFilter>();
}

const AudioClip& LoopbackScene::tone(const std::string& name, float hz, float seconds, float amplitude) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->channels = 1;
  clip->sampleRate = 22050;
  // Rounds down to whole frames, and the length is then worked out from them, so length and sample
  // count agree: 0.5 s gives 11025 frames.
  const int frames = static_cast<int>(seconds * static_cast<float>(clip->sampleRate));
  clip->length = static_cast<float>(frames) / static_cast<float>(clip->sampleRate);
  for (int i = 0; i < frames; ++i)
    clip->samples.push_back(amplitude * std::sin(2 * std::numbers::pi_v<float> * hz * static_cast<float>(i) /
                                                 static_cast<float>(clip->sampleRate)));
  return world->assets().add<AudioClip>(name, clip);
}

const AudioClip& LoopbackScene::contentClip(const std::string& name) {
  // The path is relative, so the tests must run from the folder that holds content.
  AudioClipLoad load = loadAudioClip("content/clips/" + name + ".wav", name);
  if (!load.clip) throw std::runtime_error(load.error);
  return world->assets().add<AudioClip>(name, load.clip);
}

AudioSource& LoopbackScene::source(const std::string& name, Vec3 position) {
  GameObject& object = world->createObject(name);
  object.transform().localPosition = position;
  return object.add<AudioSource>([](AudioSource& s) { s.playOnAwake = false; });
}

Samples LoopbackScene::step(int frames) {
  // An index, not an iterator, because the mix may reallocate as it grows during the run.
  const size_t from = mix.size();
  run(*world, frames);
  return Samples(mix.begin() + static_cast<std::ptrdiff_t>(from), mix.end());
}

// Steps by two to stay on one channel of the stereo mix. An empty mix gives 0 instead of a
// division by zero.
float rms(const Samples& mix, int channel) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = static_cast<size_t>(channel); i < mix.size(); i += 2, ++n) sum += double(mix[i]) * mix[i];
  return n ? static_cast<float>(std::sqrt(sum / static_cast<double>(n))) : 0.0f;
}

// Correlates the channel with a cosine and a sine of the wanted pitch, so the phase of the tone
// does not matter. A sine of amplitude 0.25 yields a magnitude of about 0.125 times the window
// sum; doubling and dividing by that sum gives back 0.25. With no samples the window sum is 0, and
// so is the result.
float toneAmplitude(const Samples& mix, int channel, float hz, int rate) {
  const size_t n = mix.size() / 2;
  double re = 0, im = 0, windowSum = 0;
  for (size_t i = 0; i < n; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
    const double phase = 2 * std::numbers::pi * hz * static_cast<double>(i) / rate;
    re += w * mix[2 * i + static_cast<size_t>(channel)] * std::cos(phase);
    im -= w * mix[2 * i + static_cast<size_t>(channel)] * std::sin(phase);
    windowSum += w;
  }
  return windowSum > 0 ? static_cast<float>(2 * std::sqrt(re * re + im * im) / windowSum) : 0.0f;
}

}  // namespace tf::testing
