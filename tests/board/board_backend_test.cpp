// The game against a real score server: a quick autoplay match posts its score with its replay,
// a check worker verifies it, and the next run's menu (the server found through the settings
// file) shows it; a server that is not there costs
// one log line and nothing else.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/game.h"
#include "app/game_log.h"
#include "board/check_worker.h"
#include "engine/online/board_account.h"
#include "engine/online/board_online_backend.h"
#include "engine/settings/settings.h"
#include "tests/app/quick_match.h"
#include "tests/board/board_fixture.h"
#include "tests/online/temp_folder.h"

namespace tf::testing {
namespace {

// Reads the run's log into lines. A log that does not exist gives an empty list, not an error.
std::vector<std::string> logLines(const std::string& dataDir) {
  std::ifstream in(dataDir + "/" + GameLog::kFileName);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Counts lines, not occurrences: a line that holds the text twice counts once.
size_t countContaining(const std::vector<std::string>& lines, const std::string& part) {
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(),
                                           [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

TEST(BoardBackend, AQuickMatchPostsItsVerifiedScoreAndTheNextMenuShowsIt) {
  LocalRedis redis;
  RunningBoard server(redis);
  board::WorkerSettings ws;
  ws.name = "worker";
  ws.game = TIDEFIRE_GAME;
  // The worker shares the server's connection pool and runs on its own thread, as the check has to
  // go on while the game and this test do other things.
  board::CheckWorker worker(ws, server.pool());
  std::atomic<bool> stop{false};
  // The thread holds references to worker and stop, so it must be joined before either goes out of
  // scope.
  std::thread checking([&] { worker.run(stop); });

  TempFolder folder;
  GameOptions options = quickMatch(folder, 31);
  options.userName = "diver";
  options.boardUrl = server.url();
  std::ostringstream progress;
  const GameSummary first = playHeadless(options, progress);
  ASSERT_TRUE(runSucceeded(first)) << progress.str();
  ASSERT_EQ(first.matches.size(), 1u);
  const int score = first.matches[0].score;

  // The account is the player's alone to read, and its token reaches no log.
  const std::string accounts = options.dataDir + "/" + BoardAccounts::kFileName;
  struct stat st {};
  ASSERT_EQ(stat(accounts.c_str(), &st), 0);
  // The mask removes the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const auto account = BoardAccounts(accounts).find(server.url());
  ASSERT_TRUE(account);
  for (const std::string& line : logLines(options.dataDir)) EXPECT_EQ(line.find(account->token), std::string::npos);

  BoardClient client(server.port());
  Json top;
  // 300 rounds of 100 ms make the 30 s, and the loop ends at the first entry seen. An answer
  // without entries counts as empty and is asked for again.
  for (int i = 0; i < 300 && top.empty(); ++i) {  // the check runs the game once more: up to 30 s
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    top = client.get("/v1/boards/HIGHEST_MATCH_SCORE/top").body["entries"];
  }
  ASSERT_EQ(top.size(), 1u) << "the score was not verified in time";
  EXPECT_EQ(top[0]["player"], account->id);
  EXPECT_EQ(top[0]["name"], "diver");
  EXPECT_EQ(top[0]["score"], score);
  EXPECT_EQ(top[0]["verified"], true);

  // The next run finds the server through the data folder's setting instead.
  options.seed = 32;
  // With the option cleared, the settings file is the one place left that names the server.
  options.boardUrl.clear();
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the game reads it.
  std::ofstream(options.dataDir + "/" + Settings::kFileName) << "board_url = " << server.url() << "\n";
  std::ostringstream progress2;
  const GameSummary second = playHeadless(options, progress2);
  ASSERT_TRUE(runSucceeded(second)) << progress2.str();
  ASSERT_FALSE(second.leaderboardRows.empty());
  const std::string& row = second.leaderboardRows.front();
  // Searching backwards from position 0 can match only at the start, so this asks whether the row
  // begins with the rank and the name.
  EXPECT_EQ(row.rfind("1  diver  ", 0), 0u) << row;
  // The score is what follows the last space: a row ending in " 1200" gives 1200.
  const int shown = std::stoi(row.substr(row.rfind(' ') + 1));
  // The worker checks the second match while the menu may already be reading the board, so the row
  // may show the first score or the better of the two.
  EXPECT_TRUE(shown == score || shown == std::max(score, second.matches.at(0).score)) << row;
  EXPECT_EQ(client.get("/v1/boards/HIGHEST_MATCH_SCORE/top").body["entries"].size(), 1u) << "one player, one entry";
  stop = true;
  checking.join();
}

TEST(BoardBackend, AServerThatIsNotThereCostsOneLogLineAndTheGameGoesOn) {
  TempFolder folder;
  GameOptions options = quickMatch(folder, 33);
  // Nothing listens on a port just found free, so connecting to it fails.
  options.boardUrl = "http://127.0.0.1:" + std::to_string(freeLocalPort());
  std::ostringstream progress;
  const GameSummary summary = playHeadless(options, progress);
  EXPECT_TRUE(runSucceeded(summary)) << progress.str();
  EXPECT_EQ(summary.matches.size(), 1u);
  EXPECT_EQ(summary.sceneErrors, 0);
  EXPECT_EQ(summary.bestAfter, summary.matches.at(0).score) << "the local best is kept as ever";
  const std::vector<std::string> lines = logLines(options.dataDir);
  // A single line for the whole run, however many requests the game made to the server.
  EXPECT_EQ(countContaining(lines, "cannot be reached"), 1u);
  // Besides it only the leaderboard's own line for a read that fails.
  EXPECT_EQ(countContaining(lines, "warning: "), 1u + countContaining(lines, "warning: Error get lb"));
}

// A saved account the server no longer knows, because its Redis was wiped or the saved token is
// not one it takes: the write registers the player again, once, and goes through.
TEST(BoardBackend, ALostAccountIsReplacedOnceAndTheWriteGoesThrough) {
  LocalRedis redis;
  RunningBoard server(redis);
  board::RedisConnection db(board::RedisAddress{"127.0.0.1", redis.port()});
  struct Case {
    const char* loss;
    // Damages the saved account or the server's data between two runs; it gets the path of the
    // accounts file and the server's URL.
    std::function<void(const std::string& accounts, const std::string& url)> lose;
  } cases[] = {
      {"the Redis was wiped", [&](const std::string&, const std::string&) { db.command({"FLUSHALL"}); }},
      {"the token was spoilt",
       [](const std::string& accounts, const std::string& url) {
         BoardAccount a = *BoardAccounts(accounts).find(url);
         a.token = "x";
         BoardAccounts(accounts).save(url, a);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loss);
    // Both cases use the same server, so the players and scores of the case before have to go
    // first.
    db.command({"FLUSHALL"});
    TempFolder folder;
    std::vector<std::string> lines;
    BoardOnlineSettings settings;
    settings.url = server.url();
    settings.accountsPath = folder / BoardAccounts::kFileName;
    settings.userName = "diver";
    settings.log = [&](const std::string& line) { lines.push_back(line); };
    settings.answerInNextFrame = true;
    // Counted outside the helper, so tickets stay unique across both backends of a case.
    uint64_t ticket = 0;
    // Submits one score in frame 0 and collects in frame 1, which answerInNextFrame makes enough
    // to have the answer. If none has come, at(0) throws and the test fails.
    auto write = [&](BoardOnlineBackend& backend, int64_t score) {
      OnlineRequest w;
      w.ticket = ++ticket;
      w.kind = OnlineRequestKind::WriteEntry;
      w.leaderboard = "HIGHEST_MATCH_SCORE";
      w.score = score;
      backend.submit(w, 0);
      std::vector<OnlineAnswer> answers;
      backend.collect(1, answers);
      return answers.at(0);
    };
    {
      // The first run registers and saves the account. Its backend ends with the block, so the
      // damage is done between runs and the next backend has to start from the file.
      BoardOnlineBackend first(settings);
      ASSERT_FALSE(write(first, 100).error);
    }
    const uint64_t lost = BoardAccounts(settings.accountsPath).find(server.url())->id;
    c.lose(settings.accountsPath, server.url());

    BoardOnlineBackend backend(settings);  // the next run
    const OnlineAnswer a = write(backend, 200);
    // The message is evaluated only if the check fails, so an empty error is not dereferenced when
    // the write succeeds.
    EXPECT_FALSE(a.error) << *a.error;
    const auto again = BoardAccounts(settings.accountsPath).find(server.url());
    ASSERT_TRUE(again);
    // This holds after the wipe as well, so ids may not simply start again from the same number on
    // an empty Redis.
    EXPECT_NE(again->id, lost);
    struct stat st {};
    ASSERT_EQ(stat(settings.accountsPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    BoardClient client(server.port());
    const Json top = client.get("/v1/boards/HIGHEST_MATCH_SCORE/top").body["entries"];
    // After the wipe the new player stands alone. With the spoilt token the old player still
    // exists, so its 100 stays on the board below the new 200. Comparing the pointers works
    // because c refers to an element of cases.
    ASSERT_EQ(top.size(), c.loss == cases[0].loss ? 1u : 2u);
    EXPECT_EQ(top[0]["player"], again->id);
    EXPECT_EQ(top[0]["score"], 200);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("registered again"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find(again->token), std::string::npos);

    // Lost again in the same run: the game does not register a third time, it reports the write.
    db.command({"FLUSHALL"});
    // The same backend as before, which has already used its one new registration. Registering
    // again and again would fill a failing server with players, so this write comes back as an
    // error.
    const OnlineAnswer b = write(backend, 300);
    EXPECT_TRUE(b.error);
    EXPECT_EQ(db.command({"KEYS", "player:*"}).size(), 0u) << "no player was made";
    EXPECT_EQ(lines.size(), 2u) << "one line for the failed write";
  }
}

TEST(BoardBackend, AServerThatAnswersTooMuchIsRefusedNotRead) {
  httplib::Server flood;
  flood.Get(R"(/v1/boards/([^/]+)/top)", [](const httplib::Request&, httplib::Response& res) {
    // 3 MiB of blanks. Read to the end they would fail as JSON with a different message, so the
    // search for "more than" below shows that the size was the reason.
    res.set_content(std::string(3 << 20, ' '), "application/json");
  });
  // Binding comes before the thread starts, so the port is known and connections can be made to it
  // at once.
  const int port = flood.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { flood.listen_after_bind(); });
  TempFolder folder;
  std::vector<std::string> lines;
  {
    BoardOnlineSettings settings;
    settings.url = "http://127.0.0.1:" + std::to_string(port);
    settings.accountsPath = folder / BoardAccounts::kFileName;
    // The callback writes to lines by reference, which is why lines is declared outside the block
    // and outlives the backend.
    settings.log = [&](const std::string& line) { lines.push_back(line); };
    settings.answerInNextFrame = true;
    BoardOnlineBackend backend(settings);
    OnlineRequest read;
    read.ticket = 1;
    read.kind = OnlineRequestKind::ReadEntries;
    read.leaderboard = "HIGHEST_MATCH_SCORE";
    read.maxEntries = 5;
    backend.submit(read, 0);
    std::vector<OnlineAnswer> answers;
    backend.collect(1, answers);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0].error);
    EXPECT_NE(answers[0].error->find("more than"), std::string::npos) << *answers[0].error;
    // The error is marked as reported, which goes with the single log line counted below.
    EXPECT_TRUE(answers[0].reported);
  }
  EXPECT_EQ(lines.size(), 1u);
  // The serving thread returns from listening only once the server is stopped, so the join has to
  // come second.
  flood.stop();
  serving.join();
}

}  // namespace
}  // namespace tf::testing
