// What the loopback mix holds as sources play, overlap, pause and go: the game's requests as the
// player hears them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "tests/audio_openal/loopback_scene.h"

namespace tf {
namespace {

using testing::LoopbackScene;
using testing::rms;
using testing::Samples;
using testing::toneAmplitude;

constexpr int kLeft = 0, kRight = 1;
// Ten times the limit for silence, so a level between the two passes neither check and a
// half-muted sound is caught.
constexpr float kHeard = 0.02f;  // tone amplitude of a sound that is there
constexpr float kGone = 0.002f;  // and of one that is not

// Plays a one-shot in its every-frame step of one frame, as a blaster does on its trigger.
struct Trigger : Component {
  AudioSource* gun = nullptr;
  AudioClipRef clip;
  int64_t frame = 0;
  // Runs inside the world's step, so the request is made during the frame and not between two
  // frames as in the other tests.
  void everyFrame() override {
    if (world().time().frame == frame) gun->playOneShot(clip);
  }
};

TEST(OpenAlMix, AShotIsInTheBlockOfTheFrameThatFiresItAndNotBefore) {
  LoopbackScene s;
  AudioSource& gun = s.source("RightHand", {0.3f, -0.2f, 0.4f});
  gun.object().add<Trigger>([&](Trigger& t) {
    t.gun = &gun;
    t.clip = s.ref(s.contentClip("blast"));
    // Frames count from 0: step(5) runs frames 0 to 4, and the single step after it is frame 5.
    t.frame = 5;
  });
  const Samples before = s.step(5);
  // Compared with exactly zero, since a mix in which nothing plays holds no noise at all.
  EXPECT_EQ(rms(before, kLeft), 0.0f);
  EXPECT_EQ(rms(before, kRight), 0.0f);
  const Samples shot = s.step();
  EXPECT_GT(rms(shot, kLeft), 0.01f);
  EXPECT_GT(rms(shot, kRight), rms(shot, kLeft));  // the right hand's blaster
}

// The content's clips decode when first played: one whose file went bad since the content loaded
// plays as silence and says so, naming the file, once.
TEST(OpenAlMix, AClipThatNoLongerDecodesIsSilentAndLoggedWithItsFile) {
  LoopbackScene s;
  // Must be on before the shots, or the line counted at the end would not be kept.
  s.world->log().setCapture(true);
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("tidefire-gone-" + std::to_string(getpid()) + ".wav");
  // Works on a copy in the temporary folder, so that removing it leaves the content alone. The
  // process id keeps parallel runs apart.
  std::filesystem::copy_file("content/clips/blast.wav", file, std::filesystem::copy_options::overwrite_existing);
  AudioClipLoad opened = openAudioClip(file.string(), "Gone");
  std::filesystem::remove(file);
  ASSERT_TRUE(opened.clip) << opened.error;
  const AudioClip& clip = s.world->assets().add<AudioClip>("Gone", opened.clip);
  AudioSource& gun = s.source("Gun", {0, 0, 1});
  // Two shots of the same broken clip, to show that the fault is told once per clip and not once
  // per request.
  gun.playOneShot(s.ref(clip));
  gun.playOneShot(s.ref(clip));
  const Samples mix = s.step(3);
  EXPECT_EQ(rms(mix, kLeft), 0.0f);
  int told = 0;
  for (const LogLine& line : s.world->log().captured())
    if (line.text.find(file.string()) != std::string::npos && line.text.find("plays as silence") != std::string::npos)
      ++told;
  EXPECT_EQ(told, 1);
}

// The second shot starts 3 frames into the first, and each lasts 0.5 s, or 36 frames. Both
// therefore sound during the 4 measured frames, on a voice each, and 47 frames in total outlast
// the later one, which ends at 39.
TEST(OpenAlMix, OneShotsOfOneSourceOverlap) {
  LoopbackScene s;
  AudioSource& gun = s.source("Gun", {0, 0, 1});
  gun.playOneShot(s.ref(s.tone("Low", 300, 0.5f)));
  s.step(3);
  gun.playOneShot(s.ref(s.tone("High", 1200, 0.5f)));
  const Samples both = s.step(4);
  for (int channel : {kLeft, kRight}) {
    EXPECT_GT(toneAmplitude(both, channel, 300), kHeard);
    EXPECT_GT(toneAmplitude(both, channel, 1200), kHeard);
  }
  EXPECT_EQ(s.audio->voicesInUse(), 2);
  s.step(40);  // both have ended
  EXPECT_EQ(s.audio->voicesInUse(), 0);
}

// Fills the voices with one looping own clip, the first one-shot and kVoices - 2 crowd shots, then
// asks for one more. The count must stay the same and the 300 Hz shot must be gone, while the
// music, though older, plays on: own clips are not taken.
TEST(OpenAlMix, WhenEveryVoiceIsBusyTheOldestOneShotGivesWay) {
  LoopbackScene s;
  AudioSource& music = s.source("Music", {0, 0, 1});
  music.clip = s.ref(s.tone("Loop", 600, 1.0f, 0.1f));
  music.loop = true;
  music.play();  // the oldest sound of all, but an own clip
  AudioSource& gun = s.source("Gun", {0, 0, 1});
  gun.playOneShot(s.ref(s.tone("First", 300, 2.0f)));
  // Each crowd tone is far too quiet to pass kHeard alone. They start together and add up, so
  // hearing them shows that many are still playing, without their sum drowning the other tones.
  const AudioClip& crowd = s.tone("Crowd", 1200, 2.0f, 0.004f);
  for (int i = 0; i < OpenAlAudio::kVoices - 2; ++i) gun.playOneShot(s.ref(crowd));
  ASSERT_EQ(s.audio->voicesInUse(), OpenAlAudio::kVoices);
  gun.playOneShot(s.ref(s.tone("Newest", 2400, 2.0f)));
  EXPECT_EQ(s.audio->voicesInUse(), OpenAlAudio::kVoices);

  const Samples heard = s.step(4);
  EXPECT_LT(toneAmplitude(heard, kLeft, 300), kGone);
  EXPECT_GT(toneAmplitude(heard, kLeft, 600), kHeard);
  EXPECT_GT(toneAmplitude(heard, kLeft, 1200), kHeard);
  EXPECT_GT(toneAmplitude(heard, kLeft, 2400), kHeard);
}

// The one-shots last 3 s, or 216 frames, and the test runs just 14, so a tone that falls silent
// was paused or stopped and did not simply end.
TEST(OpenAlMix, PauseHoldsEverySoundOfTheSourceUntilUnpause) {
  LoopbackScene s;
  AudioSource& music = s.source("CenterEyeAnchorSound", {0, 0, 1});
  music.clip = s.ref(s.tone("Loop", 600, 0.5f));
  music.loop = true;
  AudioSource& other = s.source("Bubbles", {0, 0, 1});
  music.play();
  music.playOneShot(s.ref(s.tone("Low", 300, 3.0f)));
  other.playOneShot(s.ref(s.tone("Other", 2400, 3.0f)));
  s.step(2);

  music.pause();
  music.playOneShot(s.ref(s.tone("High", 1200, 3.0f)));  // waits for the unpause
  const Samples paused = s.step(3);
  for (float hz : {300.0f, 600.0f, 1200.0f}) EXPECT_LT(toneAmplitude(paused, kLeft, hz), kGone) << hz;
  // Guards against a pause that holds the whole mix instead of the one source.
  EXPECT_GT(toneAmplitude(paused, kLeft, 2400), kHeard);  // another source plays on

  music.unpause();
  const Samples resumed = s.step(3);
  for (float hz : {300.0f, 600.0f, 1200.0f, 2400.0f}) EXPECT_GT(toneAmplitude(resumed, kLeft, hz), kHeard) << hz;

  music.pause();
  music.play();  // starts the own clip again and lifts the pause for the one-shots too
  const Samples replayed = s.step(3);
  for (float hz : {300.0f, 600.0f, 1200.0f}) EXPECT_GT(toneAmplitude(replayed, kLeft, hz), kHeard) << hz;

  // Ends the one-shots along with the own clip: of the four voices in use, the three of this
  // source come free.
  music.stop();
  const Samples stopped = s.step(3);
  for (float hz : {300.0f, 600.0f, 1200.0f}) EXPECT_LT(toneAmplitude(stopped, kLeft, hz), kGone) << hz;
  EXPECT_EQ(s.audio->voicesInUse(), 1);  // the other source's one-shot
}

TEST(OpenAlMix, ThePlayersVolumesScaleEachKindOfSound) {
  struct Case {
    // Given in the order master, effects, music. The master scales both sounds: {0.5, 1, 1} halves
    // each, while {1, 1, 0.5} halves the looping music and leaves the shot at full.
    SoundVolumes volumes;
    float music, effect;  // the expected share of each at full volumes
  } cases[] = {
      {{1, 1, 1}, 1, 1}, {{1, 0, 1}, 1, 0}, {{1, 1, 0.5f}, 0.5f, 1}, {{0.5f, 1, 1}, 0.5f, 0.5f}, {{0, 1, 1}, 0, 0},
  };
  // Renders the same two sounds in a new scene for each setting, so the measured stretch is the
  // same and just the volumes differ. The pitches, 600 and 1200 Hz, tell the two apart in one mix.
  auto levels = [](const SoundVolumes& volumes) {
    LoopbackScene s;
    s.audio->setVolumes(volumes);
    AudioSource& bed = s.source("CenterEyeAnchorSound", {0, 0, 1});
    bed.clip = s.ref(s.tone("Loop", 600, 0.5f));
    bed.loop = true;
    bed.play();
    s.source("Gun", {0, 0, 1}).playOneShot(s.ref(s.tone("Shot", 1200, 3.0f)));
    s.step(2);
    const Samples mix = s.step(3);
    return std::pair{toneAmplitude(mix, kLeft, 600), toneAmplitude(mix, kLeft, 1200)};
  };
  // Default volumes serve as the reference for the shares. It must be clearly audible first, or
  // comparing fractions of it would prove nothing.
  const auto [fullMusic, fullEffect] = levels({});
  ASSERT_GT(fullMusic, kHeard);
  ASSERT_GT(fullEffect, kHeard);
  for (const Case& c : cases) {
    const auto [music, effect] = levels(c.volumes);
    // The margin is 5 % of the full level, not of the expected one, so a share of 0 still has a
    // usable tolerance.
    EXPECT_NEAR(music, c.music * fullMusic, 0.05f * fullMusic) << c.volumes.master << " " << c.volumes.music;
    EXPECT_NEAR(effect, c.effect * fullEffect, 0.05f * fullEffect) << c.volumes.master << " " << c.volumes.effects;
  }
}

struct Leaving {
  const char* name;
  // A plain function pointer is enough because the lambdas below capture nothing.
  void (*leave)(World&, AudioSource&);
  // GoogleTest finds this overload by argument lookup and prints the case's name where it would
  // otherwise print raw bytes.
  friend void PrintTo(const Leaving& l, std::ostream* out) { *out << l.name; }
};

class ASourceThatLeaves : public ::testing::TestWithParam<Leaving> {};

// The source has both kinds of sound running when it leaves, a looping own clip and a one-shot of
// 3 s. Neither would end by itself within the test.
TEST_P(ASourceThatLeaves, FallsSilentAndGivesBackItsVoices) {
  LoopbackScene s;
  AudioSource& gun = s.source("Gun", {0, 0, 1});
  gun.clip = s.ref(s.tone("Loop", 600, 0.5f));
  gun.loop = true;
  gun.play();
  gun.playOneShot(s.ref(s.tone("Low", 300, 3.0f)));
  s.step(2);
  GetParam().leave(*s.world, gun);
  // Checked before any step: the voices come back during the call itself, not with the next frame.
  EXPECT_EQ(s.audio->voicesInUse(), 0);
  // This frame is left out of the measurement; the two after it must be exactly zero.
  s.step();
  const Samples after = s.step(2);
  EXPECT_EQ(rms(after, kLeft), 0.0f);
  EXPECT_EQ(rms(after, kRight), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    OpenAlMix, ASourceThatLeaves,
    ::testing::Values(Leaving{"ObjectRemoved", [](World& w, AudioSource& s) { w.removeNow(s.object()); }},
                      Leaving{"ObjectDeactivated", [](World&, AudioSource& s) { s.object().setActive(false); }},
                      Leaving{"SourceDisabled", [](World&, AudioSource& s) { s.setEnabled(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A short stretch of play: shots from both hands, a kill with its reverb, a creature passing by.
Samples renderSkirmish() {
  LoopbackScene s;
  AudioSource& left = s.source("LeftHand", {-0.3f, -0.2f, 0.4f});
  AudioSource& right = s.source("RightHand", {0.3f, -0.2f, 0.4f});
  AudioSource& creature = s.source("Creature", {-8, 1, 6});
  // Fetched once ahead of the loop, because each contentClip call reads the file and adds the
  // asset again.
  const AudioClip& blast = s.contentClip("blast");
  for (int frame = 0; frame < 90; ++frame) {
    // The left hand fires on frames 0, 7, 14 and so on, the right one on 3, 10, 17, so their shots
    // interleave and overlap: 13 from each hand in 90 frames.
    if (frame % 7 == 0) left.playOneShot(s.ref(blast));
    if (frame % 7 == 3) right.playOneShot(s.ref(blast), 0.8f);
    if (frame == 30) {
      creature.playOneShot(s.ref(s.contentClip("explosion1")));
      // Wet from frame 30 until the level drops again at frame 44, so the run covers reverb
      // switching on and off while shots sound.
      s.reverb->roomLevel = -1000;
    }
    if (frame == 44) s.reverb->roomLevel = -10000;
    // Moves from x = -8 to 10 over the 90 frames, passing from the left to the right while the
    // camera turns as well, so the panning keeps changing.
    creature.object().transform().localPosition.x += 0.2f;
    s.camera->transform().localRotation = angleAxis(static_cast<float>(frame), kUp);
    s.step();
  }
  return s.mix;
}

// Samples are compared bit for bit, with no tolerance, so the result may not depend on real time
// or on anything left from the first scene. The loudness check comes first because two silent runs
// would be equal too.
TEST(OpenAlMix, TheSameRunRendersTheSameSamples) {
  const Samples first = renderSkirmish();
  const Samples second = renderSkirmish();
  EXPECT_GT(rms(first, kLeft), 0.01f);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_TRUE(first == second);
}

}  // namespace
}  // namespace tf
