// What the data folder promises across processes: one game writes it at a time, saves cut short
// leave nothing behind for long, and a kill at any moment of a save leaves the old or the new
// record.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <random>

#include "tests/scores/profile_process.h"

namespace tf {
namespace {

bool logMentions(World& world, std::string_view text) {
  for (const LogLine& line : world.log().captured())
    if (line.text.find(text) != std::string::npos) return true;
  return false;
}

TEST(DataFolder, ASecondGamePlaysWithoutWritingAndSaysSoOnce) {
  TempFolder folder;
  Process first(folder);
  first.store.SetInt(u"cubeCount", 1000);
  first.store.SaveToDisk();

  Process second(folder);
  EXPECT_TRUE(first.store.writes());
  EXPECT_FALSE(second.store.writes());
  EXPECT_EQ(second.store.GetInt(u"cubeCount"), 1000);  // it reads what the first one saved
  ASSERT_EQ(second.world.log().captured().size(), 2u);
  EXPECT_EQ(second.world.log().captured()[0].text, "[SaveGame] --> another game is using the data folder " +
                                                       folder.path().string() +
                                                       "; this game plays without saving the profile");
  second.store.SetInt(u"cubeCount", 500);
  EXPECT_THROW(second.store.SaveToDisk(), ProfileFileError);
  second.world.notifyQuit();  // the quit's save is refused with a line, not silently
  EXPECT_TRUE(logMentions(second.world, "could not be written: " + folder / "Profile.bin" +
                                            ": not written: another game is using the data folder"));
  EXPECT_EQ(Process(folder).store.GetInt(u"cubeCount"), 1000);
}

TEST(DataFolder, TheFolderIsFreeAgainOnceTheWriterIsGone) {
  TempFolder folder;
  { Process first(folder); }
  Process next(folder);
  EXPECT_TRUE(next.store.writes());
  next.store.SetInt(u"k", 1);
  next.store.SaveToDisk();
  EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"Profile.bin"});
}

TEST(DataFolder, OpeningClearsOnlyTheTemporaryFilesOfCutShortSaves) {
  TempFolder folder;
  std::optional<Process> holder(folder);
  const std::vector<std::string> stale = {"Profile.bin.tmp-a1B2c3", "Profile.bin.tmp-XXXXXX"};
  const std::vector<std::string> kept = {"Other.bin.tmp-a1B2c3",       "Profile.bin.tmp-a1B2c",
                                         "Profile.bin.tmp-a1B2c3d",    "Profile.bin.tmp-a1B2.3",
                                         "Profile.bin.tmp-a1B2c3.txt", "notes.txt"};
  for (const auto& name : stale) std::ofstream(folder / name) << "half a record";
  for (const auto& name : kept) std::ofstream(folder / name) << "mine";
  fs::create_directory(folder / "Profile.bin.tmp-folder");
  fs::create_symlink(folder / "notes.txt", folder / "Profile.bin.tmp-link12");

  { Process second(folder); }  // a game that does not hold the folder clears nothing
  EXPECT_EQ(filesIn(folder.path()).size(), stale.size() + kept.size() + 2);
  holder.reset();
  Process run(folder);
  std::vector<std::string> expected = kept;
  expected.push_back("Profile.bin.tmp-folder");
  expected.push_back("Profile.bin.tmp-link12");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(filesIn(folder.path()), expected);
  EXPECT_TRUE(
      run.world.log().contains("[SaveGame] --> Cleared 2 unfinished save file(s) in " + folder.path().string()));
}

// A child process saves a growing count again and again and is killed at a random moment, a
// bounded number of times. Each time the next game finds the last count the child finished, or
// the one it was writing, and no temporary file once it has opened the folder.
TEST(DataFolder, AKillDuringASaveLeavesTheOldOrTheNewRecord) {
  TempFolder folder;
  std::mt19937 random(15);
  int count = 0;  // the last count found
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      Process game(folder);
      // A long text makes each save take long enough to be cut.
      game.store.SetString(u"string", std::u16string(20000, u'x'));
      for (int next = count + 1;; ++next) {
        game.store.SetInt(u"cubeCount", next);
        game.store.SaveToDisk();
        if (write(pipeEnds[1], &next, sizeof next) != sizeof next) _exit(1);  // saved `next`
      }
    }
    close(pipeEnds[1]);
    int saved = count;
    ASSERT_EQ(read(pipeEnds[0], &saved, sizeof saved), static_cast<ssize_t>(sizeof saved));  // one save done
    usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    for (int n; read(pipeEnds[0], &n, sizeof n) == sizeof n;) saved = n;
    close(pipeEnds[0]);

    Process next(folder);
    EXPECT_FALSE(logMentions(next.world, "could not be read"));
    const int found = next.store.GetInt(u"cubeCount");
    EXPECT_TRUE(found == saved || found == saved + 1) << "found " << found << ", last saved " << saved;
    EXPECT_EQ(next.store.GetString(u"string").size(), 20000u);
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"Profile.bin"});
    count = found;
  }
}

}  // namespace
}  // namespace tf
