// The whole game, as `tidefire --headless --autoplay --quick` plays it: menu, match, game over,
// menu, quit; then a second run that finds the first one's result.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/game.h"
#include "app/game_log.h"
#include "app/match_record.h"
#include "app/setup.h"
#include "engine/autoplay/autoplay.h"
#include "engine/core/world.h"

namespace tf {
namespace {

TEST(MainJob, QuickMatchesKeepTheirResultAcrossRuns) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tidefire-main-job-test-" + std::to_string(::getpid()));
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
  // The run quits from the menu, whose leaderboard it read: no button under the bot's other hand
  // restarted the match at game over.
  EXPECT_FALSE(first.leaderboardRows.empty()) << progress.str();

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
  const fs::path dir = fs::temp_directory_path() / ("tidefire-unsaved-profile-test-" + std::to_string(::getpid()));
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

// The window's --matches: the run ends once the player leaves the last match's game scene,
// whichever way (here the autoplay player's MENU button, with more matches still in mind).
TEST(MainJob, AMatchLimitEndsTheRunWhenTheLastMatchsSceneIsLeft) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tidefire-match-limit-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  registerAllTypes();
  World world(WorldOptions{.seed = 3, .dataDir = dir.string(), .logToStderr = false});
  Autoplay autoplay(world, AutoplaySettings{.matches = 3});
  Backends backends;
  backends.input = autoplay.makeInputBackend();
  backends.headset = autoplay.makeHeadsetBackend();
  installHeadlessSystems(world, std::move(backends));
  auto& record = world.addSystem(std::make_unique<MatchRecord>(MatchRecordOptions{.matchLimit = 1}));
  GameOptions options;
  options.quick = true;
  loadGame(world, options);
  world.openScene(0);
  bool sawGameOver = false;
  while (!world.quitRequested() && world.time().clock < 600) {
    world.step(1.0f / 72);
    if (!record.matches().empty() && !sawGameOver) {
      sawGameOver = true;
      EXPECT_EQ(world.activeScene(), 1) << "game over does not end the run by itself";
    }
  }
  EXPECT_TRUE(world.quitRequested());
  EXPECT_EQ(record.matches().size(), 1u);
  EXPECT_EQ(world.activeScene(), 0) << "quit as the menu came back";
  EXPECT_FALSE(autoplay.quitClicked());
  fs::remove_all(dir);
}

TEST(MainJob, TheDeveloperLogGoesToTheDataFolderUnlessVerbose) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tidefire-game-log-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  {
    World world(WorldOptions{.dataDir = dir.string()});
    const GameLog log(world, /*verbose=*/false);
    EXPECT_EQ(log.path(), (dir / GameLog::kFileName).string());
    world.log().info("Mount");
    world.log().warning("no sound");
  }
  {
    World world(WorldOptions{.dataDir = dir.string()});
    const GameLog log(world, /*verbose=*/false);  // a second run adds to the log
    world.log().info("Mount");
  }
  std::ifstream file(dir / GameLog::kFileName);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);)
    lines.push_back(line.rfind("---- tidefire ", 0) == 0 ? "----" : line);
  EXPECT_EQ(lines, (std::vector<std::string>{"----", "frame 0: Mount", "frame 0: warning: no sound", "----",
                                             "frame 0: Mount"}));
  World world(WorldOptions{.dataDir = dir.string()});
  EXPECT_EQ(GameLog(world, /*verbose=*/true).path(), "");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tf
