// The replay file: what goes in comes out, rounding is stable, and a file that is not a sound
// replay is refused with what is wrong, never read past its end.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>

#include "engine/replay/replay.h"

namespace tf {
namespace {

// Checks the replay format by encoding made-up runs, decoding them again and comparing the result
// field by field. The sample builder varies its frames with the index, so lost, shifted or
// repeated frames show up as differences. It rounds inputs and poses before storing them, because
// only rounded values can survive the trip exactly. Broken files are derived from one good
// encoding and must each end in a ReplayError.
Replay sample(size_t frames) {
  Replay r;
  r.buildId = "1a2b3c4-dirty";
  r.seed = 987654321;
  r.quick = true;
  r.score = 3091;
  for (size_t i = 0; i < frames; ++i) {
    ReplayFrame& f = r.frames.emplace_back();
    f.realDelta = i % 7 == 0 ? 0.0167f : 1.0f / 72.0f;
    f.input.indexTrigger[1] = quantizeReplayValue(static_cast<float>(i % 10) / 10);
    f.input.start = i == 3;
    f.input.keys[static_cast<size_t>(Key::A)] = i % 2 == 0;
    f.input.mouse = {quantizeReplayValue(-0.5f * static_cast<float>(i)), 0};
    TrackedPose p;
    p.tracked = i != 5;
    p.position = {0.25f, 1.3f, 0.3f + 0.001f * static_cast<float>(i)};
    p.rotation = glm::angleAxis(0.01f * static_cast<float>(i), Vec3(0, 1, 0));
    f.headset.rightHand = quantizeReplayPose(p);
    f.headset.head = quantizeReplayPose(TrackedPose{true, {0, 1.6f, 0}, {1, 0, 0, 0}});
    if (i == 4) f.headset.events = {HeadsetEvent::Unmounted, HeadsetEvent::FocusLost};
    // The last frame carries an event too, so the end of the event data is tested. With exactly 5
    // frames this would replace the list set for frame 4.
    if (i == frames - 1) f.headset.events = {HeadsetEvent::Mounted};
  }
  return r;
}

void expectSame(const Replay& a, const Replay& b) {
  EXPECT_EQ(a.buildId, b.buildId);
  EXPECT_EQ(a.seed, b.seed);
  EXPECT_EQ(a.quick, b.quick);
  EXPECT_EQ(a.score, b.score);
  // A different length leaves this helper here, before the loop could index past the end of b.
  ASSERT_EQ(a.frames.size(), b.frames.size());
  for (size_t i = 0; i < a.frames.size(); ++i) {
    const ReplayFrame &x = a.frames[i], &y = b.frames[i];
    // Comparing bytes tells 0.0 from -0.0, which == would not.
    EXPECT_EQ(std::memcmp(&x.realDelta, &y.realDelta, sizeof(float)), 0) << i;
    EXPECT_EQ(x.input.indexTrigger[1], y.input.indexTrigger[1]) << i;
    EXPECT_EQ(x.input.start, y.input.start) << i;
    EXPECT_EQ(x.input.keys, y.input.keys) << i;
    EXPECT_EQ(x.input.mouse, y.input.mouse) << i;
    EXPECT_EQ(x.headset.rightHand.tracked, y.headset.rightHand.tracked) << i;
    EXPECT_EQ(x.headset.rightHand.position, y.headset.rightHand.position) << i;
    EXPECT_EQ(x.headset.rightHand.rotation, y.headset.rightHand.rotation) << i;
    EXPECT_EQ(x.headset.head.position, y.headset.head.position) << i;
    EXPECT_EQ(x.headset.events, y.headset.events) << i;
  }
}

TEST(ReplayFile, WhatIsWrittenReadsBackBitForBit) {
  const Replay r = sample(500);
  expectSame(decodeReplay(encodeReplay(r)), r);
  expectSame(decodeReplay(encodeReplay(Replay{})), Replay{});
}

TEST(ReplayFile, RoundingTwiceChangesNothing) {
  for (float v : {0.0f, 1.0f, -1.0f, 0.1f, 0.7071068f, -0.333333f, 123.456f, 1e-5f}) {
    const float once = quantizeReplayValue(v);
    EXPECT_EQ(quantizeReplayValue(once), once) << v;
    // Rounding to the nearest step moves a value by at most half a step.
    EXPECT_NEAR(once, v, 0.5f / kReplayStep) << v;
  }
}

TEST(ReplayFile, AnythingButASoundReplayIsRefusedWithItsReason) {
  const std::string good = encodeReplay(sample(50));
  std::string version = good;
  version[8] = 9;
  std::string damaged = good;
  // XOR with a nonzero value is certain to change the byte, whatever it was.
  damaged[20] = static_cast<char>(damaged[20] ^ 0x5A);
  // A body that inflates far beyond any replay: a zlib bomb.
  const std::string zeros(65 << 20, '\0');
  // packedSize goes into compress2 as the room available and comes back as the length really
  // written, which the substr below relies on.
  uLongf packedSize = compressBound(zeros.size());
  std::string bomb(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(bomb.data()), &packedSize, reinterpret_cast<const Bytef*>(zeros.data()),
            zeros.size(), 9);
  // The first nine bytes come from a good file and include the format number at index 8, so the
  // decoder accepts the head and gets as far as inflating the body.
  bomb = good.substr(0, 9) + bomb.substr(0, packedSize);
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "not a Tidefire replay"},
      {"another file", "PK\x03\x04 something else entirely", "not a Tidefire replay"},
      {"another format", version, "format 9"},
      {"cut short", good.substr(0, good.size() / 2), "ends early"},
      {"bytes after the end", good + "more", "after its end"},
      {"damaged", damaged, ""},
      {"too large inflated", bomb, "over"},
  };
  for (const auto& c : cases) {
    try {
      decodeReplay(c.bytes);
      ADD_FAILURE() << c.what << " was read";
    } catch (const ReplayError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

TEST(ReplayFile, AQuarterOfAnHourOfSteadyPlayStaysSmall) {
  const Replay r = sample(65000);  // 15 min at 72 frames per second
  // 200 KiB over 65000 frames leaves about 3.15 bytes a frame.
  EXPECT_LT(encodeReplay(r).size(), 200u * 1024);
}

}  // namespace
}  // namespace tf
