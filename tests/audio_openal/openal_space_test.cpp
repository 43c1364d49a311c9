// Where the player hears a sound: placed at its object relative to the camera, and the kill
// reverb that the camera's filter level drives.
#include <gtest/gtest.h>

#include "tests/audio_openal/loopback_scene.h"

namespace tf {
namespace {

using testing::LoopbackScene;
using testing::rms;
using testing::Samples;

constexpr int kLeft = 0, kRight = 1;

struct Placement {
  const char* name;
  Vec3 listener;
  float listenerYaw;  // degrees; positive turns the listener's forward towards +X
  Vec3 sound;
  int louder;  // kLeft or kRight
  friend void PrintTo(const Placement& p, std::ostream* out) { *out << p.name; }
};

class APlacedSound : public ::testing::TestWithParam<Placement> {};

TEST_P(APlacedSound, IsLouderOnTheSideItIsOn) {
  const Placement& p = GetParam();
  LoopbackScene s;
  s.camera->transform().localPosition = p.listener;
  s.camera->transform().localRotation = angleAxis(p.listenerYaw, kUp);
  AudioSource& source = s.source("Creature", p.sound);
  source.playOneShot(s.ref(s.tone("Hum", 500, 1.0f)));
  const Samples heard = s.step(6);
  const int quieter = 1 - p.louder;
  EXPECT_GT(rms(heard, p.louder), 1.5f * rms(heard, quieter))
      << "left " << rms(heard, kLeft) << " right " << rms(heard, kRight);
}

INSTANTIATE_TEST_SUITE_P(
    OpenAlSpace, APlacedSound,
    ::testing::Values(Placement{"RightOfAListenerFacingForward", {0, 0, 0}, 0, {3, 0, 0}, kRight},
                      Placement{"LeftOfAListenerFacingForward", {0, 0, 0}, 0, {-3, 0, 0}, kLeft},
                      Placement{"RightOfTheWorldBehindAListenerTurnedRound", {0, 0, 0}, 180, {3, 0, 0}, kLeft},
                      Placement{"AheadOfTheWorldForAListenerTurnedRight", {0, 0, 0}, 90, {0, 0, 3}, kLeft},
                      Placement{"BehindForAListenerTurnedRight", {0, 0, 0}, 90, {0, 0, -3}, kRight},
                      Placement{"LeftOfAListenerThatStandsFurtherRight", {6, 0, 0}, 0, {3, 0, 0}, kLeft},
                      Placement{"RightOfAListenerHighUpAndBack", {0, 10, -5}, 0, {3, 10, -5}, kRight}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OpenAlSpace, AVoiceFollowsItsObjectFrameByFrame) {
  LoopbackScene s;
  AudioSource& source = s.source("Creature", {3, 0, 0});
  source.playOneShot(s.ref(s.tone("Hum", 500, 2.0f)));
  const Samples onTheRight = s.step(4);
  EXPECT_GT(rms(onTheRight, kRight), 1.5f * rms(onTheRight, kLeft));
  source.object().transform().localPosition = {-3, 0, 0};
  s.step();
  const Samples onTheLeft = s.step(4);
  EXPECT_GT(rms(onTheLeft, kLeft), 1.5f * rms(onTheLeft, kRight));
}

TEST(OpenAlSpace, ALoopingOwnClipIsAStereoBedHeardEvenlyWhereverItsSourceIs) {
  LoopbackScene s;
  AudioSource& ambient = s.source("Ambient", {5, 0, 0});
  ambient.clip = s.ref(s.contentClip("ambient"));
  ambient.loop = true;
  ambient.play();
  const Samples heard = s.step(72 * 7);  // past the end of the 6 s clip: it starts over
  EXPECT_GT(rms(heard, kLeft), 0.01f);
  EXPECT_NEAR(rms(heard, kLeft), rms(heard, kRight), 1e-4f);
  const Samples lastSecond(heard.end() - LoopbackScene::kRate * 2, heard.end());
  EXPECT_GT(rms(lastSecond, kLeft), 0.01f);
}

// The level of what is heard between 0.12 s and 0.55 s after a 0.05 s burst: the reverb's tail.
// The room level is set before the burst and, if restoreFrame > 0, put back to -10000 then.
float tailAfterBurst(float roomLevel, int restoreFrame = 0) {
  LoopbackScene s;
  s.reverb->roomLevel = roomLevel;
  AudioSource& target = s.source("Target", {0, 0, 2});
  target.playOneShot(s.ref(s.tone("Burst", 1000, 0.05f, 0.5f)));
  Samples tail;
  for (int frame = 0; frame < 40; ++frame) {
    if (restoreFrame > 0 && frame == restoreFrame) s.reverb->roomLevel = -10000;
    const Samples block = s.step();
    if (frame >= 9) tail.insert(tail.end(), block.begin(), block.end());
  }
  return rms(tail, kLeft) + rms(tail, kRight);
}

TEST(OpenAlReverb, TheRoomLevelSetsTheTailOfASound) {
  const float kill = tailAfterBurst(-1000);
  const float quieter = tailAfterBurst(-3000);
  EXPECT_GT(kill, 0.003f);
  EXPECT_NEAR(kill / quieter, 10.0f, 0.5f);  // 2000 mB less is a tenth of the level
  EXPECT_EQ(tailAfterBurst(-10000), 0.0f);
}

TEST(OpenAlReverb, PuttingTheLevelBackEndsTheTail) {
  EXPECT_GT(tailAfterBurst(-1000, /*restoreFrame=*/20), 0.0005f);  // the tail sounds until then
  // The change fades in over the block of its frame, and the limiter holds the mix 1 ms back:
  // from the second frame after it on, nothing is left.
  EXPECT_EQ(tailAfterBurst(-1000, /*restoreFrame=*/7), 0.0f);
}

}  // namespace
}  // namespace tf
