// A recording hands out the run so far without copying its frames, and goes on recording
// behind what it handed out.
#include <gtest/gtest.h>

#include "engine/replay/recording.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

// Drives a Recording through its wrapped input and headset, takes one snapshot mid-run and a
// second later on, and compares the two. Blocks of the early run must be the very same objects in
// the late run, while its frame count stays at what was recorded by then. Mouse x counts frames
// from 1, so frame f must hold f + 1 in either run.
TEST(Recording, TheRunSoFarSharesItsFramesAndStaysAsItWas) {
  auto world = testing::makeWorld();
  Replay header;
  header.buildId = "b";
  header.seed = 3;
  Recording recording(*world, header);
  auto script = std::make_unique<ScriptedInput>();
  ScriptedInput& pad = *script;
  auto input = recording.wrap(std::move(script));
  auto headset = recording.wrap(std::make_unique<ScriptedHeadset>());
  EXPECT_EQ(&input->source(), &pad) << "a script still reaches the input it drives";

  auto record = [&](size_t frames) {
    for (size_t i = 0; i < frames; ++i) {
      pad.state.mouse.x += 1;  // each frame tells itself apart
      RawInput now;
      input->read(now);
      HeadsetFrame poses;
      headset->poll(poses);
    }
  };
  const size_t first = Recording::kBlockFrames + 10;  // one sealed block and part of the next
  record(first);
  recording.setScore(77);
  const RecordedRun early = recording.snapshot();
  // This fills up the block that held 10 frames at the first snapshot, so it grows while the early
  // run still refers to it.
  record(Recording::kBlockFrames);
  const RecordedRun late = recording.snapshot();

  ASSERT_EQ(early.blocks.size(), 2u);
  ASSERT_GE(late.blocks.size(), 3u);
  for (size_t b = 0; b < early.blocks.size(); ++b)
    EXPECT_EQ(early.blocks[b].get(), late.blocks[b].get()) << "block " << b << " is shared, not copied";

  const Replay a = early.replay(), z = late.replay();
  EXPECT_EQ(a.score, 77);
  EXPECT_EQ(a.seed, 3u);
  ASSERT_EQ(a.frames.size(), first) << "what came later is not in the early run";
  ASSERT_EQ(z.frames.size(), first + Recording::kBlockFrames);
  // The middle two sit on either side of the block boundary, where a wrong block index would show.
  for (size_t f : {size_t{0}, Recording::kBlockFrames - 1, Recording::kBlockFrames, first - 1}) {
    EXPECT_EQ(a.frames[f].input.mouse.x, static_cast<float>(f + 1)) << f;
    EXPECT_EQ(z.frames[f].input.mouse.x, a.frames[f].input.mouse.x) << f;
  }
  EXPECT_EQ(z.frames.back().input.mouse.x, static_cast<float>(z.frames.size()));
}

}  // namespace
}  // namespace tf
