// Verified scores: a write with its replay waits for a check worker, which runs the game on the
// replay; the score counts, marked verified, only when the replay ends with it. A worker that
// dies mid-check leaves the check to another.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/game.h"
#include "board/check_worker.h"
#include "engine/online/board_online_backend.h"
#include "tests/app/quick_match.h"
#include "tests/board/board_fixture.h"
#include "tests/online/temp_folder.h"

namespace tf::testing {
namespace {

// One recorded quick match, shared by the tests of this file (recording it takes a moment).
struct RecordedMatch {
  std::string bytes;
  int score = 0;
};
const RecordedMatch& recordedMatch() {
  static const RecordedMatch match = [] {
    TempFolder folder;
    GameOptions options = quickMatch(folder, 21);
    options.recordFile = folder / "match.replay";
    std::ostringstream progress;
    const GameSummary summary = playHeadless(options, progress);
    std::ifstream in(options.recordFile, std::ios::binary);
    return RecordedMatch{std::string(std::istreambuf_iterator<char>(in), {}),
                         summary.matches.empty() ? -1 : summary.matches.back().score};
  }();
  return match;
}

board::WorkerSettings workerSettings(const char* name) {
  board::WorkerSettings s;
  s.name = name;
  s.game = TIDEFIRE_GAME;
  s.timeoutSeconds = 60;
  return s;
}

class Checks : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_GT(recordedMatch().score, 0); }
  Answer post(const Registered& p, int64_t score) {
    return client.post(
        "/v1/boards/HIGHEST_MATCH_SCORE/scores",
        Json{{"player", p.id}, {"score", score}, {"replay", BoardOnlineBackend::base64(recordedMatch().bytes)}}.dump(),
        p.token);
  }
  Json check(const Answer& posted) { return client.get("/v1/checks/" + posted.body["check"].get<std::string>()).body; }

  LocalRedis redis;
  RunningBoard server{redis};
  BoardClient client{server.port()};
};

TEST_F(Checks, AReplayThatEndsWithItsScoreMakesItVerifiedAndAForgedOneIsRefused) {
  const Registered ana = client.join("ana"), bo = client.join("bo");
  const int score = recordedMatch().score;
  const Answer honest = post(ana, score);
  ASSERT_EQ(honest.status, 202) << honest.body;
  const Answer forged = post(bo, score + 500);
  ASSERT_EQ(forged.status, 202) << forged.body;
  EXPECT_EQ(check(honest)["status"], "pending");
  EXPECT_TRUE(client.top().empty()) << "nothing counts before its check";

  board::CheckWorker worker(workerSettings("w1"), server.pool());
  EXPECT_TRUE(worker.runOnce(1000));
  EXPECT_TRUE(worker.runOnce(1000));
  EXPECT_FALSE(worker.runOnce(10)) << "both checks are done";

  EXPECT_EQ(check(honest)["status"], "verified");
  const Json refused = check(forged);
  EXPECT_EQ(refused["status"], "refused");
  EXPECT_NE(refused["reason"].get<std::string>().find("ends with score " + std::to_string(score)), std::string::npos)
      << refused;
  const Json top = client.get("/v1/boards/HIGHEST_MATCH_SCORE/top").body["entries"];
  ASSERT_EQ(top.size(), 1u) << top;
  EXPECT_EQ(top[0]["player"], ana.id);
  EXPECT_EQ(top[0]["score"], score);
  EXPECT_EQ(top[0]["verified"], true);
  // A decided check lets go of its replay.
  board::RedisConnection r(board::RedisAddress{"127.0.0.1", redis.port()});
  EXPECT_EQ(r.command({"HEXISTS", "check:" + honest.body["check"].get<std::string>(), "replay"}).integer(), 0);
}

TEST_F(Checks, AReplayThatIsNoReplayIsRefused) {
  const Registered ana = client.join("ana");
  const Answer posted =
      client.post("/v1/boards/HIGHEST_MATCH_SCORE/scores",
                  Json{{"player", ana.id}, {"score", 10}, {"replay", "bm90IGEgcmVwbGF5"}}.dump(), ana.token);
  ASSERT_EQ(posted.status, 202);
  board::CheckWorker worker(workerSettings("w1"), server.pool());
  EXPECT_TRUE(worker.runOnce(1000));
  const Json c = check(posted);
  EXPECT_EQ(c["status"], "refused");
  EXPECT_NE(c["reason"].get<std::string>().find("not a Tidefire replay"), std::string::npos) << c;
  EXPECT_TRUE(client.top().empty());
}

TEST_F(Checks, ACheckWhoseWorkerDiedIsClaimedByAnother) {
  const Registered ana = client.join("ana");
  const Answer posted = post(ana, recordedMatch().score);
  ASSERT_EQ(posted.status, 202);
  // A worker takes the check and dies before it is done: it never acknowledges it.
  board::RedisConnection r(board::RedisAddress{"127.0.0.1", redis.port()});
  board::WorkerSettings lost = workerSettings("lost");
  board::CheckWorker joinsTheGroup(lost, server.pool());
  const board::Reply taken =
      r.command({"XREADGROUP", "GROUP", board::kCheckGroup, "lost", "COUNT", "1", "STREAMS", board::kCheckStream, ">"});
  ASSERT_EQ(taken.size(), 1u);

  board::WorkerSettings p = workerSettings("patient");
  p.claimAfterSeconds = 3600;
  board::CheckWorker patient(p, server.pool());
  EXPECT_FALSE(patient.runOnce(10)) << "too early: the first worker may still be at it";
  // Past its second of silence the check is another's to take; a loaded machine may be slow to
  // get there, so look until it is taken, for at most 30 s.
  board::WorkerSettings s = workerSettings("w2");
  s.claimAfterSeconds = 1;
  board::CheckWorker second(s, server.pool());
  bool claimed = false;
  for (int i = 0; i < 300 && !claimed; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    claimed = second.runOnce(10);
  }
  EXPECT_TRUE(claimed);
  EXPECT_EQ(check(posted)["status"], "verified");
  EXPECT_EQ(r.command({"XPENDING", board::kCheckStream, board::kCheckGroup}).operator[](0).integer(), 0)
      << "the claimed check was acknowledged";
}

}  // namespace
}  // namespace tf::testing
