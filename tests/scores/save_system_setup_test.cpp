// The store's setup component in scene data: opening the store, and saving at pause and quit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scores/save_system.h"
#include "scores/scores_types.h"
#include "tests/online/temp_folder.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

// Stands in for the best-score keeper: it stores its value when the application pauses.
struct PauseWriter : Component {
  // Adds one to the stored number, so the value tells how many pauses reached the store. A key not
  // yet stored reads as 0, which makes the first pause store 1. A resume changes nothing.
  void applicationPause(bool paused) override {
    if (paused) SaveSystem::of(world()).SetInt(u"paused", SaveSystem::of(world()).GetInt(u"paused") + 1);
  }
};

// Registers the types before any scene is opened, since the scenes name them. Each call gives a
// separate world, so two calls on one folder act as two runs of the game.
std::unique_ptr<World> worldIn(const std::string& dataDir) {
  registerScoresTypes();
  registerScoresTypes();  // twice is harmless
  registry().type<PauseWriter>("PauseWriter");
  return testing::makeWorld(1, dataDir);
}

// The keeper comes first, so it pauses first.
constexpr const char* kScene = R"({"scene": "Menu", "objects": [
  {"name": "Keeper", "components": [{"type": "PauseWriter"}]},
  {"name": "Save", "components": [{"type": "SaveSystemSetup", "fields": {"fileName": "Mine.bin", "dontDestroyOnLoad": true}}]}]})";

TEST(SaveSystemSetup, OpensTheStoreAndSavesAtPauseAndQuit) {
  TempFolder folder;
  auto world = worldIn(folder.path().string());
  testing::openScene(*world, kScene);
  SaveSystem& store = SaveSystem::of(*world);
  EXPECT_TRUE(store.loaded());
  EXPECT_EQ(store.GetPath(), folder / "Mine.bin");

  world->notifyPause(false);  // a resume saves nothing
  // This also shows that opening the store creates no profile file by itself.
  EXPECT_FALSE(std::filesystem::exists(folder / "Mine.bin"));
  world->notifyPause(true);
  // One save is enough here: the keeper stored its value before the setup saved, so nothing is
  // left over for a second one.
  EXPECT_EQ(world->log().count("[SaveGame] --> Save game data: " + folder / "Mine.bin"), 1);
  {
    // The first world still has the folder open, so this one can read the profile but not write
    // it. The block ends it before the first world saves again.
    auto next = worldIn(folder.path().string());
    testing::openScene(*next, kScene);
    EXPECT_EQ(SaveSystem::of(*next).GetInt(u"paused"), 1);
  }
  // No explicit save follows, so the value can reach the file only through the quit.
  store.SetInt(u"quit", 1);
  world->notifyQuit();
  auto next = worldIn(folder.path().string());
  testing::openScene(*next, kScene);
  EXPECT_EQ(SaveSystem::of(*next).GetInt(u"quit"), 1);
}

// Here the setup saves before the keeper has stored its value; the store saves once more.
TEST(SaveSystemSetup, ValuesStoredAfterTheSetupSavedStillReachTheFile) {
  constexpr const char* kSetupFirst = R"({"scene": "Menu", "objects": [
    {"name": "Save", "components": [{"type": "SaveSystemSetup", "fields": {"fileName": "Mine.bin"}}]},
    {"name": "Keeper", "components": [{"type": "PauseWriter"}]}]})";
  TempFolder folder;
  auto world = worldIn(folder.path().string());
  testing::openScene(*world, kSetupFirst);
  SaveSystem::of(*world).SetInt(u"best", 5);
  world->notifyPause(true);
  // The first save holds best = 5. Then the keeper raises paused from 0 to 1, and the store writes
  // a second time to include it.
  EXPECT_EQ(world->log().count("[SaveGame] --> Save game data: " + folder / "Mine.bin"), 2);
  world->notifyPause(true);  // nothing changed after the setup's save but the keeper's value
  auto next = worldIn(folder.path().string());
  testing::openScene(*next, kSetupFirst);
  // The second pause raised the number from 1 to 2 after the setup's turn, so reading 2 proves
  // that the later save took place again.
  EXPECT_EQ(SaveSystem::of(*next).GetInt(u"paused"), 2);
  EXPECT_EQ(SaveSystem::of(*next).GetInt(u"best"), 5);
}

TEST(SaveSystemSetup, KeepsItsObjectAcrossLoadsAndTheFirstFileName) {
  TempFolder folder;
  auto world = worldIn(folder.path().string());
  // The position in this list is the scene's index: `kScene` is 0 and the Game scene is 1, the one
  // loaded below.
  testing::openBuildList(*world, {kScene, R"({"scene": "Game", "objects": [
    {"name": "Save2", "components": [{"type": "SaveSystemSetup", "fields": {"fileName": "Other.bin"}}]}]})"});
  world->loadScene(1);
  testing::run(*world, 1);
  // The object survives through `dontDestroyOnLoad` in `kScene`. The second setup then runs beside
  // it with another file name, which the already open store does not take over.
  EXPECT_NE(world->findPath("/Save"), nullptr);
  EXPECT_NE(world->findPath("/Save2"), nullptr);
  EXPECT_EQ(SaveSystem::of(*world).file(), u"Mine.bin");
}

TEST(SaveSystemSetup, FailedSaveIsLoggedAsAnError) {
  TempFolder folder;
  // A regular file stands at the data folder's path, so no "Mine.bin" can be created beneath it
  // and the save has to fail.
  std::ofstream(folder / "file") << "a file where the data folder should be";
  auto world = worldIn(folder / "file");
  testing::openScene(*world, kScene);
  world->notifyPause(true);
  ASSERT_FALSE(world->log().captured().empty());
  const LogLine& line = world->log().captured().back();
  EXPECT_EQ(line.level, LogLevel::Error);
  // `rfind` with position 0 matches only at the start, so this is a prefix test; the reason that
  // follows the path is left open.
  EXPECT_EQ(line.text.rfind("[SaveGame] --> The save game data could not be written: " + folder / "file/Mine.bin", 0),
            0u)
      << line.text;
  EXPECT_EQ(world->log().count("[SaveGame] --> Save game data: " + folder / "file/Mine.bin"), 0);
}

}  // namespace
}  // namespace tf
