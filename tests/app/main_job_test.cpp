// The whole game, as `tidefire --headless --autoplay --quick` plays it: menu, match, game over,
// menu, quit; then a second run that finds the first one's result.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/game.h"
#include "engine/core/world.h"

namespace tf {
namespace {

TEST(MainJob, QuickMatchesKeepTheirResultAcrossRuns) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tidefire-main-job-test";
  std::filesystem::remove_all(dir);
  GameOptions options;
  options.quick = true;
  options.seed = 3;
  options.dataDir = dir.string();
  options.userName = "diver";

  std::ostringstream progress;
  const GameSummary first = playHeadless(options, progress);
  EXPECT_TRUE(first.quitCleanly) << progress.str();
  EXPECT_EQ(first.sceneErrors, 0) << progress.str();
  ASSERT_EQ(first.matches.size(), 1u) << progress.str();
  const MatchResult& match = first.matches[0];
  EXPECT_GT(match.hits, 0);
  EXPECT_GT(match.score, 0);
  // Without kills a quick match would end when its energy runs out; kills topping it up make it
  // last longer.
  EXPECT_GT(match.matchTime, kQuickEnergyTime + 10);
  EXPECT_EQ(first.bestBefore, 0);
  EXPECT_EQ(first.bestAfter, match.score);

  options.seed = 4;
  std::ostringstream progress2;
  const GameSummary second = playHeadless(options, progress2);
  EXPECT_TRUE(second.quitCleanly) << progress2.str();
  EXPECT_EQ(second.bestBefore, match.score) << "the profile kept the first run's best";
  ASSERT_FALSE(second.leaderboardRows.empty());
  const std::string& top = second.leaderboardRows.front();
  EXPECT_NE(top.find("diver"), std::string::npos) << top;
  EXPECT_NE(top.find(std::to_string(second.bestAfter)), std::string::npos) << top;
  std::filesystem::remove_all(dir);
}

TEST(MainJob, ARunWhoseProfileCannotBeSavedClaimsNoNewBest) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "tidefire-unsaved-profile-test";
  const fs::path moved = dir.string() + "-moved";
  fs::remove_all(dir);
  fs::remove_all(moved);
  GameOptions options;
  options.quick = true;
  options.dataDir = dir.string();
  // As the run quits, its data folder goes away and a file takes its name: the profile has
  // nowhere to go.
  options.onFrame = [&](World& world, double) {
    if (!world.quitRequested() || fs::exists(moved)) return;
    fs::rename(dir, moved);
    std::ofstream(dir) << "not a folder";
  };
  std::ostringstream progress;
  const GameSummary summary = playHeadless(options, progress);
  ASSERT_EQ(summary.matches.size(), 1u) << progress.str();
  EXPECT_GT(summary.matches[0].score, 0);
  EXPECT_NE(summary.profileError, "");
  EXPECT_FALSE(runSucceeded(summary)) << "the exit status is not 0";
  std::ostringstream out;
  printSummary(summary, out);
  EXPECT_NE(out.str().find("best score: 0 before; the profile could not be saved, so no new best is kept"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(out.str().find(" after"), std::string::npos) << out.str();
  fs::remove_all(dir);
  fs::remove_all(moved);
}

}  // namespace
}  // namespace tf
