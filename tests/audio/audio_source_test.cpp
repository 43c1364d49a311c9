// What an audio source does with the game's requests, as the headless backend and the run's
// events see them, and how long its own clip sounds.
#include <gtest/gtest.h>

#include "engine/audio/audio_reverb_filter.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_types.h"
#include "engine/audio/headless_audio.h"
#include "engine/core/camera.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

using testing::kFrame;

// A world with headless audio and two clips that have a length but no samples, which is enough to
// follow requests and timing. The members are initialised in the order they are declared, and the
// later ones use world, so world must stay first.
struct AudioWorld {
  std::unique_ptr<World> world = testing::makeWorld();
  HeadlessAudio& audio = useHeadlessAudio(*world);
  const AudioClip& music = clip("Music", 1.0f);
  const AudioClip& blast = clip("Blast", 0.2f);

  const AudioClip& clip(std::string name, float length) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->length = length;
    c->channels = 1;
    c->sampleRate = 8000;
    return world->assets().add<AudioClip>(name, c);
  }
  AudioClipRef ref(const AudioClip& c) { return {&c, c.name}; }
  // The fields are set in the callback given to add rather than afterwards, so that a source
  // playing on awake starts with its clip and volume in place.
  AudioSource& source(const char* name, bool playOnAwake = false, bool loop = false) {
    return world->createObject(name).add<AudioSource>([&](AudioSource& s) {
      s.clip = ref(music);
      s.volume = 0.5f;
      s.loop = loop;
      s.playOnAwake = playOnAwake;
    });
  }
};

std::vector<std::string> describe(const std::vector<SoundRecord>& records) {
  std::vector<std::string> out;
  for (const SoundRecord& r : records) {
    char volume[16];
    // Two fixed decimals turn the float into stable text, so whole records can be compared as
    // strings.
    std::snprintf(volume, sizeof volume, "%.2f", r.volume);
    out.push_back(std::to_string(r.frame) + " " + soundOpName(r.op) + " " + r.object + " " + r.clip + " " + volume);
  }
  return out;
}

// The recorded volume of a one-shot is the source's volume times the scale of the request: 0.5 *
// 0.5 = 0.25, and 0.50 when no scale is given. The frame is the number of frames already run, so
// requests made after run(2) carry 2 and those after one more carry 3.
TEST(AudioSource, EveryRequestIsRecordedWithFrameObjectClipAndVolume) {
  AudioWorld a;
  AudioSource& s = a.source("CenterEyeAnchor", /*playOnAwake=*/true);
  testing::run(*a.world, 2);
  s.playOneShot(a.ref(a.blast), 0.5f);
  s.pause();
  testing::run(*a.world, 1);
  s.unpause();
  s.stop();
  s.playOneShot(a.ref(a.blast));
  EXPECT_EQ(describe(a.audio.records()), (std::vector<std::string>{
                                             "0 play /CenterEyeAnchor Music 0.50",  // on becoming active
                                             "2 play once /CenterEyeAnchor Blast 0.25",
                                             "2 pause /CenterEyeAnchor Music 0.50",
                                             "3 unpause /CenterEyeAnchor Music 0.50",
                                             "3 stop /CenterEyeAnchor Music 0.50",
                                             "3 play once /CenterEyeAnchor Blast 0.50",
                                         }));
}

TEST(AudioSource, RequestsReachTheRunAsEvents) {
  AudioWorld a;
  std::vector<std::string> seen;
  // The listener is set before the source exists, so nothing the source sends can be missed. It
  // writes frame, kind and fields as one string, which pins the exact set of fields as well as
  // their values.
  a.world->events().setListener([&](int64_t frame, const char* kind, const Json& f) {
    seen.push_back(std::to_string(frame) + " " + kind + " " + f.dump());
  });
  // Does not play on awake, so the first event seen is the one-shot below. The world never steps,
  // which is why each event carries frame 0.
  AudioSource& s = a.source("Gun");
  s.playOneShot(a.ref(a.blast));
  s.play();
  s.pause();
  s.unpause();
  s.stop();
  EXPECT_EQ(seen, (std::vector<std::string>{
                      R"(0 sound-play-once {"clip":"Blast","object":"/Gun","volume":0.5})",
                      R"(0 sound-play {"clip":"Music","object":"/Gun","volume":0.5})",
                      R"(0 sound-pause {"clip":"Music","object":"/Gun","volume":0.5})",
                      R"(0 sound-unpause {"clip":"Music","object":"/Gun","volume":0.5})",
                      R"(0 sound-stop {"clip":"Music","object":"/Gun","volume":0.5})",
                  }));
}

// The own clip (1 s) sounds in real time: the time scale does not hold it, pause does.
TEST(AudioSource, OwnClipSoundsForItsLengthInRealTime) {
  struct Case {
    const char* what;
    bool loop;
    float timeScale;
    bool pauseAfterHalf;  // paused after 0.5 s of sound, for the rest of the run
    int frames;           // frames of kFrame after play()
    bool playing;
    float time;  // s into the clip afterwards
  };
  // With 72 frames to the second, the 1 s clip still sounds after 71 frames and has ended after
  // 72, when its time reads 0 again. Looping, 90 frames wrap to 90 - 72 = 18 frames, or 0.25 s.
  // Paused at 36 frames, the clip stays at 0.5 s through the other 164.
  const Case cases[] = {
      {"just before the end", false, 1, false, 71, true, 71 * kFrame},
      {"at the end", false, 1, false, 72, false, 0},
      {"game time frozen", false, 0, false, 72, false, 0},
      {"looping past the end", true, 1, false, 90, true, 18 * kFrame},
      {"paused half way", false, 1, true, 200, false, 36 * kFrame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh world for each case, so neither time scale nor clip position carries over.
    AudioWorld a;
    AudioSource& s = a.source("Music", false, c.loop);
    a.world->time().scale = c.timeScale;
    s.play();
    for (int i = 0; i < c.frames; ++i) {
      // Checked before the step, so exactly 36 steps (i = 0 to 35) have sounded when the pause
      // comes.
      if (c.pauseAfterHalf && i == 36) s.pause();
      a.world->step(kFrame);
    }
    EXPECT_EQ(s.isPlaying(), c.playing);
    EXPECT_NEAR(s.time(), c.time, 1e-4);
  }
}

// The ten paused frames must not count: 36 frames give 0.5 s, while a clip that ran on would stand
// at 46 / 72, about 0.64 s. A play() on a paused source, in contrast to unpause(), drops the held
// position and begins at 0.
TEST(AudioSource, UnpauseResumesWhereThePauseHeldAndPlayRestarts) {
  AudioWorld a;
  AudioSource& s = a.source("Music");
  s.play();
  testing::run(*a.world, 36);
  s.pause();
  testing::run(*a.world, 10);
  EXPECT_TRUE(s.isPaused());
  s.unpause();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.5f, 1e-4);
  s.pause();
  s.play();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(s.time(), 0);
}

TEST(AudioSource, MissingClipIsASceneErrorAndAnInactiveSourceIgnoresRequests) {
  AudioWorld a;
  AudioSource& s = a.source("Gun");
  // With the own clip cleared, play() has nothing to start, and the one-shot is handed an empty
  // reference; both count as errors in the scene, not as silence.
  s.clip = {};
  EXPECT_THROW(s.playOneShot({}), SceneError);
  EXPECT_THROW(s.play(), SceneError);

  AudioSource& hidden = a.source("Hidden");
  // This source does have a clip, so being inactive is the sole reason its requests are dropped.
  // They neither throw nor leave a record, and the empty record list at the end also shows that
  // the two refused requests above were not recorded.
  hidden.object().setActive(false);
  hidden.play();
  hidden.playOneShot(a.ref(a.blast));
  EXPECT_FALSE(hidden.isPlaying());
  EXPECT_TRUE(a.audio.records().empty());
}

// Two records are expected, the play on awake of the first activation and that of the second.
// Deactivation silences the source without recording a stop, and the clip begins again at 0
// instead of going on from frame 10.
TEST(AudioSource, DeactivationSilencesAndReactivationPlaysOnAwakeAgain) {
  AudioWorld a;
  AudioSource& s = a.source("Music", /*playOnAwake=*/true);
  testing::run(*a.world, 10);
  s.object().setActive(false);
  EXPECT_FALSE(s.isPlaying());
  testing::run(*a.world, 10);
  s.object().setActive(true);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(s.time(), 0);
  EXPECT_EQ(a.audio.records().size(), 2u);
}

// A backend that keeps what the audio system gives it at the end of each frame.
struct ListeningBackend : HeadlessAudio {
  AudioListener listener;
  size_t sources = 0;
  // Copies the listener, because the tests read it after the step that passed it in has returned.
  // Of the sources it keeps just the count.
  void present(const AudioListener& l, const std::vector<AudioSource*>& s) override {
    listener = l;
    sources = s.size();
  }
};

TEST(AudioSystem, ListenerIsTheMainCameraWithItsReverb) {
  std::unique_ptr<World> world = testing::makeWorld();
  auto backend = std::make_unique<ListeningBackend>();
  // Taken before the backend is moved into the audio system; the object itself stays where it is,
  // so the reference holds as long as the world owns the system.
  ListeningBackend& seen = *backend;
  world->addSystem(std::make_unique<AudioSystem>(std::move(backend)));
  GameObject& eye = world->createObject("CenterEyeAnchor");
  eye.transform().localPosition = {1, 2, 3};
  eye.add<Camera>().mainCamera = true;
  eye.add<AudioSource>();
  world->createObject("Gun").add<AudioSource>();
  AudioReverbFilter& reverb = eye.add<AudioReverbFilter>();

  world->step(kFrame);
  EXPECT_EQ(seen.listener.position, (Vec3{1, 2, 3}));
  EXPECT_EQ(seen.listener.reverbRoomLevel, -10000);  // a new filter is dry
  EXPECT_EQ(seen.sources, 2u);

  // No call announces the change: the level is read again for each frame, so the next step shows
  // it.
  reverb.roomLevel = -1000;
  world->step(kFrame);
  EXPECT_EQ(seen.listener.reverbRoomLevel, -1000);
  // The filter still holds -1000, but a disabled one counts as dry, so the listener goes back to
  // -10000. Removing the gun takes its source off the list, from 2 to 1.
  reverb.setEnabled(false);
  world->removeNow(*world->find("Gun"));
  world->step(kFrame);
  EXPECT_EQ(seen.listener.reverbRoomLevel, -10000);
  EXPECT_EQ(seen.sources, 1u);
}

TEST(AudioTypes, SceneDataConfiguresSourcesAndFilters) {
  registerAudioTypes();
  registerAudioTypes();  // a second call replaces, it does not add
  std::unique_ptr<World> world = testing::makeWorld();
  HeadlessAudio& audio = useHeadlessAudio(*world);
  auto music = std::make_shared<AudioClip>();
  music->name = "Music";
  music->length = 2;
  // The scene refers to the clip by name, so it must be among the assets before the scene opens.
  world->assets().add<AudioClip>("Music", music);
  testing::openScene(*world, R"({"scene": "Game", "objects": [{"name": "CenterEyeAnchor", "components": [
      {"type": "AudioSource", "fields": {"clip": "Music", "volume": 0.8, "loop": true}},
      {"type": "AudioReverbFilter", "fields": {"roomLevel": -1000}}]}]})");
  GameObject& eye = *world->find("CenterEyeAnchor");
  // The scene data does not mention playOnAwake, so this also pins its default: the source plays
  // as soon as the scene is open, without a step.
  EXPECT_TRUE(eye.require<AudioSource>().isPlaying());
  EXPECT_EQ(eye.require<AudioReverbFilter>().roomLevel, -1000);
  ASSERT_EQ(audio.records().size(), 1u);
  EXPECT_EQ(audio.records()[0].clip, "Music");
  EXPECT_FLOAT_EQ(audio.records()[0].volume, 0.8f);
}

}  // namespace
}  // namespace tf
