// The game's sound as OpenAL Soft mixes it into memory: a quick match keeps its headroom, and the
// shots, the hits, the kills and the ambience each come through, measured in a moment of their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/setup.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio_openal/openal_loopback.h"
#include "engine/data/content.h"
#include "engine/input/input_state.h"
#include "match/in_zone_spawn.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 48000;
constexpr float kHeadroom = -1;  // dBFS: no peak above it

float decibels(float amplitude) { return 20 * std::log10(std::max(amplitude, 1e-9f)); }

float peakOf(const std::vector<float>& samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  return peak;
}

float rmsOf(const std::vector<float>& samples) {
  double sum = 0;
  for (float s : samples) sum += static_cast<double>(s) * s;
  return samples.empty() ? 0 : static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

// Per process: the same test may run at once from another build folder.
fs::path tempFolder(const char* name) {
  const fs::path dir =
      fs::temp_directory_path() / (std::string("tidefire-mix-") + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  return dir;
}

TEST(GameMix, AQuickMatchPeaksBelowFullScaleWithHeadroom) {
  const fs::path dir = tempFolder("match");
  GameOptions options;
  options.quick = true;
  options.dataDir = (dir / "data").string();
  options.audioOut = (dir / "mix.wav").string();
  std::ostringstream progress;
  const GameSummary summary = playHeadless(options, progress);
  ASSERT_TRUE(summary.audioError.empty()) << summary.audioError;
  ASSERT_EQ(summary.matches.size(), 1u);
  ASSERT_GT(summary.matches[0].hits, 20) << "a match with plenty of shots, hits and kills";

  const AudioClipLoad mix = loadAudioClip(options.audioOut, "mix");
  ASSERT_TRUE(mix.clip) << mix.error;
  EXPECT_LE(decibels(peakOf(mix.clip->samples)), kHeadroom);
  const auto loud =
      std::count_if(mix.clip->samples.begin(), mix.clip->samples.end(), [](float s) { return std::abs(s) > 0.99f; });
  EXPECT_EQ(loud, 0) << "samples at full scale";
  fs::remove_all(dir);
}

// The game scene with its own sound in the loopback mix, nobody playing: each kind of sound is
// started on its own and measured in the moment it sounds.
class SoundMoments : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAllTypes();
    dir_ = tempFolder("moments");
    world_ = testing::makeWorld(1, dir_.string());
    Backends backends;
    backends.audio =
        makeOpenAlLoopbackBackend(*world_, {.sampleRate = kRate, .mix = [this](std::span<const float> block) {
                                              if (listening_) heard_.insert(heard_.end(), block.begin(), block.end());
                                            }});
    ASSERT_TRUE(backends.audio);
    installHeadlessSystems(*world_, std::move(backends));
    loadContent(*world_, defaultBuildList());
    world_->openScene(1);
    testing::run(*world_, 72);  // the ambience has started
  }
  void TearDown() override {
    world_.reset();
    fs::remove_all(dir_);
  }

  // The mix of `frames` frames after `start` ran.
  std::vector<float> listen(int frames, const std::function<void()>& start = {}) {
    heard_.clear();
    listening_ = true;
    if (start) start();
    testing::run(*world_, frames);
    listening_ = false;
    return heard_;
  }
  // A moment's level as the ear takes it: the loudest 100 ms of it, in dBFS.
  static float loudness(const std::vector<float>& moment) {
    constexpr size_t kWindow = kRate / 10 * 2, kHop = kRate / 100 * 2;  // samples of both channels
    float loudest = 0;
    for (size_t at = 0; at + kWindow <= moment.size(); at += kHop)
      loudest = std::max(loudest, rmsOf({moment.begin() + static_cast<std::ptrdiff_t>(at),
                                         moment.begin() + static_cast<std::ptrdiff_t>(at + kWindow)}));
    return decibels(loudest);
  }
  // A target of the game at `distance` ahead of the player, making one of its sounds.
  void targetSound(const char* clip, float distance) {
    GameObject& target = world_->createObject("Target");
    target.transform().localPosition = {0, 1.6f, distance};
    AudioSource& source = target.add<AudioSource>();
    const AudioClip* c = world_->assets().find<AudioClip>(clip);
    ASSERT_NE(c, nullptr) << clip;
    source.playOneShot({c, clip});
  }

  fs::path dir_;
  std::unique_ptr<World> world_;
  std::vector<float> heard_;
  bool listening_ = false;
};

TEST_F(SoundMoments, ShotsHitsKillsAndTheAmbienceAreAllHeard) {
  // Only the player's own sounds from here on: no creatures, no scenery, nothing left sounding.
  for (const char* path : {"/Spawner", "/World", "/Reefs"}) world_->findPath(path)->setActive(false);
  GameObject& eye = *world_->findPath("/Player/CenterEyeAnchor");
  eye.require<InZoneSpawn>().setEnabled(false);
  for (Component* c : world_->components())
    if (auto* source = dynamic_cast<AudioSource*>(c)) source->stop();
  testing::run(*world_, 144);

  AudioSource& bed = eye.require<AudioSource>();
  const float ambience = loudness(listen(72, [&] { bed.play(); }));
  bed.stop();
  auto& input = static_cast<ScriptedInput&>(InputState::of(*world_).backend());
  const auto fire = [&](bool left, bool right) {
    input.state.indexTrigger[0] = left ? 1.0f : 0.0f;
    input.state.indexTrigger[1] = right ? 1.0f : 0.0f;
  };
  const auto quiet = [&] {
    fire(false, false);
    testing::run(*world_, 144);
  };
  const float shot = loudness(listen(12, [&] { fire(false, true); }));  // one shot
  quiet();
  const float volley = loudness(listen(72, [&] { fire(true, true); }));
  quiet();
  constexpr float kTypical = 15;  // scene units: where most targets are hit
  const float hit = loudness(listen(20, [&] { targetSound("kick1", kTypical); }));
  quiet();
  const float kill = loudness(listen(72, [&] { targetSound("explosion1", kTypical); }));
  quiet();
  const std::vector<float> all = listen(72, [&] {  // the loudest a match gets: everything at once
    bed.play();
    fire(true, true);
    for (const char* clip : {"kick1", "kick2", "explosion1", "explosion2"}) targetSound(clip, 2);
    bed.playOneShot({world_->assets().find<AudioClip>("streak1"), "streak1"});
  });
  fire(false, false);

  SCOPED_TRACE("dBFS: ambience " + std::to_string(ambience) + ", shot " + std::to_string(shot) + ", volley " +
               std::to_string(volley) + ", hit " + std::to_string(hit) + ", kill " + std::to_string(kill) +
               ", all at once peaks at " + std::to_string(decibels(peakOf(all))));
  EXPECT_GT(ambience, -30) << "the ambience is there";
  EXPECT_LT(volley - ambience, 6) << "both blasters firing do not bury the ambience";
  EXPECT_GT(hit, shot - 6) << "a hit comes through over the shots";
  EXPECT_GT(kill, shot - 6) << "a kill comes through over the shots";
  EXPECT_LE(decibels(peakOf(all)), kHeadroom);
}

}  // namespace
}  // namespace tf
