// A recorded run plays again to the same score; a replay with other input does not.
#include <gtest/gtest.h>

#include <sstream>

#include "app/build_id.h"
#include "app/game.h"
#include "app/replay_command.h"
#include "tests/app/quick_match.h"
#include "tests/online/temp_folder.h"

namespace tf {
namespace {

TEST(ReplayRun, ARecordedQuickMatchPlaysAgainToItsScoreAndForgedInputDoesNot) {
  TempFolder folder;
  GameOptions options = quickMatch(folder, 11);
  options.recordFile = folder / "match.replay";
  std::ostringstream progress;
  const GameSummary summary = playHeadless(options, progress);
  ASSERT_TRUE(runSucceeded(summary)) << progress.str();
  ASSERT_EQ(summary.matches.size(), 1u);

  Replay replay = readReplayFile(options.recordFile);
  EXPECT_EQ(replay.buildId, kBuildId);
  EXPECT_EQ(replay.seed, 11u);
  EXPECT_TRUE(replay.quick);
  EXPECT_EQ(replay.score, summary.matches[0].score);
  EXPECT_GT(replay.score, 0);
  const ReplayOutcome again = playReplay(replay);
  EXPECT_EQ(again.score, replay.score);
  EXPECT_EQ(again.frames, replay.frames.size()) << "the replay quits where the run quit";

  // The same run with the triggers let go from frame 1000 on (the match has started by then)
  // scores less: the replay is not the run it claims.
  for (size_t f = 1000; f < replay.frames.size(); ++f)
    replay.frames[f].input.indexTrigger[0] = replay.frames[f].input.indexTrigger[1] = 0;
  EXPECT_NE(playReplay(replay).score, summary.matches[0].score);

  // `tidefire replay FILE`: 0 for the recorded run, 1 for one that ends otherwise, 2 for another build's.
  EXPECT_EQ(replayCommand({options.recordFile}), 0);
  const std::string forged = folder / "forged.replay";
  writeReplayFile(forged, replay);
  EXPECT_EQ(replayCommand({forged}), 1);
  replay.buildId = "0000000";
  writeReplayFile(forged, replay);
  EXPECT_EQ(replayCommand({forged}), 2);
  EXPECT_EQ(replayCommand({folder / "missing.replay"}), 2);
}

}  // namespace
}  // namespace tf
