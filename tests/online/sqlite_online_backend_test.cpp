// The game's own leaderboard service on SQLite: best scores, ranking, the local user, failures.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "engine/online/online_service.h"
#include "engine/online/sqlite_online_backend.h"
#include "tests/online/online_recorder.h"
#include "tests/online/temp_folder.h"

namespace tf {
namespace {

// Hands the requests to the backend and waits until all are answered (the worker thread needs a
// moment; the bound only keeps a broken build from hanging).
std::vector<OnlineAnswer> answer(OnlineBackend& backend, std::vector<OnlineRequest> requests) {
  for (size_t i = 0; i < requests.size(); ++i) {
    requests[i].ticket = i + 1;
    backend.submit(requests[i], 0);
  }
  std::vector<OnlineAnswer> answers;
  for (int tries = 0; answers.size() < requests.size() && tries < 20000; ++tries) {
    backend.collect(0, answers);
    if (answers.size() < requests.size()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(answers.size(), requests.size());
  return answers;
}

OnlineRequest init() { return {}; }
OnlineRequest user() {
  OnlineRequest r;
  r.kind = OnlineRequestKind::LoggedInUser;
  return r;
}
OnlineRequest write(const char* board, int64_t score, bool force = false) {
  OnlineRequest r;
  r.kind = OnlineRequestKind::WriteEntry;
  r.leaderboard = board;
  r.score = score;
  r.forceUpdate = force;
  return r;
}
OnlineRequest read(const char* board, int max) {
  OnlineRequest r;
  r.kind = OnlineRequestKind::ReadEntries;
  r.leaderboard = board;
  r.maxEntries = max;
  return r;
}

std::string board(const OnlineAnswer& a) {
  if (a.error) return "error: " + *a.error;
  std::string s;
  for (const LeaderboardEntry& e : a.entries)
    s += std::to_string(e.rank) + ":" + e.userName.value_or("-") + "=" + std::to_string(e.score) + " ";
  return s;
}

struct LocalService {
  TempFolder folder;
  std::string database = SqliteOnlineBackend::databasePathIn((folder.path() / "data").string());

  // One start of the game by `name`: its requests after the initialisation, answered in turn.
  std::vector<OnlineAnswer> as(const char* name, std::vector<OnlineRequest> requests) {
    SqliteOnlineBackend backend({database, name});
    requests.insert(requests.begin(), init());
    std::vector<OnlineAnswer> answers = answer(backend, requests);
    for (const OnlineAnswer& a : answers) EXPECT_FALSE(a.error) << *a.error;
    answers.erase(answers.begin());
    return answers;
  }
};

TEST(SqliteOnline, KeepsEachUsersBestAndRanksEqualScoresByWhoReachedThemFirst) {
  LocalService s;
  s.as("ana", {write("HIGH", 100)});
  s.as("bo", {write("HIGH", 100)});
  s.as("ana", {write("HIGH", 50)});  // worse: the 100 stays
  s.as("cy", {write("HIGH", 120)});
  s.as("bo", {write("HIGH", 100)});  // equal: not better, bo keeps its place behind ana
  s.as("dee", {write("HIGH", 100), write("OTHER", 5)});
  EXPECT_EQ(board(s.as("x", {read("HIGH", 10)})[0]), "1:cy=120 2:ana=100 3:bo=100 4:dee=100 ");

  s.as("ana", {write("HIGH", 130)});      // better: replaces, and is reached now
  s.as("cy", {write("HIGH", 10, true)});  // force-update takes even a worse score
  s.as("bo", {write("HIGH", 99), write("HIGH", 100)});
  EXPECT_EQ(board(s.as("x", {read("HIGH", 10)})[0]), "1:ana=130 2:bo=100 3:dee=100 4:cy=10 ");
  EXPECT_EQ(board(s.as("x", {read("OTHER", 10)})[0]), "1:dee=5 ");
}

TEST(SqliteOnline, ReadsAtMostTheNumberAskedForFromTheTop) {
  LocalService s;
  for (const char* name : {"a", "b", "c"}) s.as(name, {write("HIGH", name[0])});
  const auto answers = s.as("x", {read("HIGH", 2), read("HIGH", 0), read("HIGH", -1), read("EMPTY", 5)});
  EXPECT_EQ(board(answers[0]), "1:c=99 2:b=98 ");
  EXPECT_EQ(board(answers[1]), "");
  EXPECT_EQ(board(answers[2]), "");
  EXPECT_EQ(board(answers[3]), "");
}

TEST(SqliteOnline, EachNameKeepsTheRandomIdItGotOnItsFirstStart) {
  LocalService s;
  const OnlineUser first = s.as("ana", {user()})[0].user;
  const OnlineUser again = s.as("ana", {user()})[0].user;
  const OnlineUser other = s.as("bo", {user()})[0].user;
  EXPECT_EQ(first.name, "ana");
  EXPECT_NE(first.id, 0u);
  EXPECT_EQ(again.id, first.id);
  EXPECT_NE(other.id, first.id);
  EXPECT_EQ(s.as("", {user()})[0].user.name, loginName());
}

// Two games on one data folder at once: each one's look-ups leave the database free for the other's
// posts, and neither's worse score replaces the other's better one.
TEST(SqliteOnline, TwoGamesOnOneDatabasePostAlongsideEachOther) {
  LocalService s;
  SqliteOnlineBackend first({s.database, "ana"});
  for (const OnlineAnswer& a : answer(first, {init(), user(), read("HIGH", 5), write("HIGH", 1000)}))
    EXPECT_FALSE(a.error) << *a.error;
  SqliteOnlineBackend second({s.database, "ana"});
  for (const OnlineAnswer& a : answer(second, {init(), user(), write("HIGH", 500), write("HIGH", 70), read("HIGH", 5)}))
    EXPECT_FALSE(a.error) << *a.error;
  const auto answers = answer(first, {write("HIGH", 20), read("HIGH", 5)});
  EXPECT_FALSE(answers[0].error) << *answers[0].error;
  EXPECT_EQ(board(answers[1]), "1:ana=1000 ");
}

// A new database is made whole under a name of its own and then put in its place: nothing else
// of its making stays in the folder, and it is in WAL mode from its first start (the file's
// header says so: versions 2 and 2 at bytes 18 and 19).
TEST(SqliteOnline, ANewDatabaseIsMadeWholeInWalModeAndLeavesNothingBeside) {
  LocalService s;
  EXPECT_EQ(board(s.as("ana", {write("HIGH", 40), read("HIGH", 5)})[1]), "1:ana=40 ");
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(s.database).parent_path()))
    files.push_back(entry.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"Online.sqlite"});
  char header[20] = {};
  std::ifstream(s.database, std::ios::binary).read(header, sizeof header);
  EXPECT_EQ(header[18], 2);
  EXPECT_EQ(header[19], 2);
  EXPECT_EQ(board(s.as("bo", {read("HIGH", 5)})[0]), "1:ana=40 ");
}

// Games started together on a new folder race to make its database: one of them makes it, the
// others open that one, and every game's post is kept. The race is short, so it is run a few times.
TEST(SqliteOnline, GamesStartedTogetherOnANewFolderKeepEveryPost) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    LocalService s;
    {
      std::vector<std::unique_ptr<SqliteOnlineBackend>> games;
      for (const char* name : {"ana", "bo", "cy", "di"})
        games.push_back(std::make_unique<SqliteOnlineBackend>(SqliteOnlineSettings{s.database, name}));
      for (size_t i = 0; i < games.size(); ++i) {
        OnlineRequest w = write("HIGH", 10 * static_cast<int64_t>(i + 1));
        w.ticket = 2;
        games[i]->submit(init(), 0);
        games[i]->submit(w, 0);
      }
    }  // each game answers what it was handed before it stops
    EXPECT_EQ(board(s.as("ed", {read("HIGH", 10)})[0]), "1:di=40 2:cy=30 3:bo=20 4:ana=10 ");
  }
}

TEST(SqliteOnline, RequestsHandedOverBeforeShutdownAreKept) {
  LocalService s;
  {
    SqliteOnlineBackend backend({s.database, "ana"});
    OnlineRequest w = write("HIGH", 77);
    w.ticket = 2;
    backend.submit(init(), 0);
    backend.submit(w, 0);
  }  // gone at once, without anyone collecting the answers
  EXPECT_EQ(board(s.as("x", {read("HIGH", 10)})[0]), "1:ana=77 ");
}

TEST(SqliteOnline, DatabaseThatCannotBeOpenedFailsEveryRequest) {
  TempFolder folder;
  std::ofstream(folder / "file") << "not a folder";
  SqliteOnlineBackend backend({folder / "file/Online.sqlite", "ana"});
  const auto answers = answer(backend, {init(), read("HIGH", 3), write("HIGH", 3)});
  for (const OnlineAnswer& a : answers) {
    ASSERT_TRUE(a.error);
    EXPECT_NE(a.error->find("the online database could not be opened: "), std::string::npos) << *a.error;
  }
}

TEST(SqliteOnline, AnswersReachTheGameThroughTheService) {
  TempFolder folder;
  World world(WorldOptions{.seed = 1, .dataDir = folder.path().string(), .logToStderr = false});
  OnlineService& service =
      world.addSystem(std::make_unique<OnlineService>(world,
                                                      std::make_unique<SqliteOnlineBackend>(SqliteOnlineSettings{
                                                          SqliteOnlineBackend::databasePathIn(world.dataDir()), "ana"}),
                                                      "app"));
  auto& rec = world.createObject("R").add<OnlineRecorder>();
  rec.initializeAsync();
  service.writeLeaderboardEntry("HIGH", 121, false);
  rec.read("HIGH", 5);
  for (int i = 0; i < 20000 && service.pending() > 0; ++i) {
    world.step(1.0f / 72.0f);
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  EXPECT_EQ(rec.journal, (std::vector<std::string>{"ready", "entries 1:ana=121"}));
}

}  // namespace
}  // namespace tf

namespace tf {
namespace {

// A headless run's backend answers everything handed over in the very next collect, however slow
// the disk, so the frame a result arrives in never depends on timing.
TEST(SqliteOnlineBackend, AnswersInTheNextFrameWhenAskedTo) {
  TempFolder folder;
  SqliteOnlineBackend backend(
      SqliteOnlineSettings{SqliteOnlineBackend::databasePathIn(folder.path().string()), "diver", true});
  std::vector<OnlineRequest> requests{init(), write("B", 5), read("B", 3)};
  for (size_t i = 0; i < requests.size(); ++i) {
    requests[i].ticket = i + 1;
    backend.submit(requests[i], 0);
  }
  std::vector<OnlineAnswer> answers;
  backend.collect(1, answers);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(board(answers[2]), "1:diver=5 ");
}

}  // namespace
}  // namespace tf
