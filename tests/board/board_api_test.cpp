// The score server's API against a real Redis: players, writes keeping the best, ordering,
// reads from the top and around a player, refusals and the rate limit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/board/board_fixture.h"

namespace tf::testing {
namespace {

// One Redis serves the whole suite and is emptied before each test, while every test starts its
// own server with its own settings. Tests may therefore count keys such as player:* and expect
// exact totals, but must not stop the shared Redis.
class BoardApi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { redis_ = new LocalRedis(); }
  static void TearDownTestSuite() {
    delete redis_;
    redis_ = nullptr;
  }
  void SetUp() override {
    board::RedisConnection(board::RedisAddress{"127.0.0.1", redis_->port()}).command({"FLUSHALL"});
  }
  static LocalRedis* redis_;
};
LocalRedis* BoardApi::redis_ = nullptr;

TEST_F(BoardApi, RegistrationGivesAnIdAndATokenAndKeepsTheNameAsGiven) {
  RunningBoard server(*redis_);
  BoardClient client(server.port());
  const Answer a = client.post("/v1/players", R"({"name": "Åsa 🐟 diver"})");
  ASSERT_EQ(a.status, 201) << a.body;
  const uint64_t id = a.body["id"].get<uint64_t>();
  EXPECT_GT(id, 0u);
  EXPECT_EQ(a.body["token"].get<std::string>().size(), 43u);
  const Answer b = client.get("/v1/players/" + std::to_string(id));
  EXPECT_EQ(b.status, 200);
  EXPECT_EQ(b.body["name"], "Åsa 🐟 diver");
  // Only the token's hash is kept.
  const auto stored = board::RedisConnection(board::RedisAddress{"127.0.0.1", redis_->port()})
                          .command({"HGET", "player:" + std::to_string(id), "token"})
                          .text();
  // The stored value is compared with the hash of the token just handed out, so a token kept in
  // plain text would fail here.
  EXPECT_EQ(stored, board::tokenHash(a.body["token"].get<std::string>()));
  EXPECT_NE(client.join("bo").id, id);
}

TEST_F(BoardApi, BadNamesAreRefused) {
  RunningBoard server(*redis_);
  BoardClient client(server.port());
  // One character over the limit; 32 characters are accepted further down.
  const std::string tooLong(33, 'a');
  for (const std::string& body :
       {std::string(R"({"name": ""})"), std::string(R"({"name": "   "})"), R"({"name": ")" + tooLong + R"("})",
        std::string(R"({"name": "a\u0007b"})"), std::string(R"({"name": "tab\there"})"),
        std::string("{\"name\": \"\xC3\x28\"}"), std::string(R"({"name": 12})"), std::string(R"({})"),
        std::string(R"({"name": "ana", "admin": true})")}) {
    // The escapes for the control character and the tab are resolved by the JSON parser, so those
    // bodies are valid JSON and it is the name that is refused. The bytes C3 28 are not valid
    // UTF-8, because 28 cannot continue a sequence that C3 opens.
    const Answer a = client.post("/v1/players", body);
    EXPECT_EQ(a.status, 400) << body;
    EXPECT_TRUE(a.body.contains("error")) << body;
  }
  // The longest name allowed. It also makes the one player counted below, so the count cannot pass
  // merely because registration is broken.
  EXPECT_EQ(client.post("/v1/players", R"({"name": ")" + std::string(32, 'a') + R"("})").status, 201);
  const auto keys =
      board::RedisConnection(board::RedisAddress{"127.0.0.1", redis_->port()}).command({"KEYS", "player:*"});
  EXPECT_EQ(keys.size(), 1u) << "only the one good name made a player";
}

TEST_F(BoardApi, WritesKeepTheBestUnlessForcedAndTiesGoToWhoReachedFirst) {
  RunningBoard server(*redis_);
  BoardClient client(server.port());
  const Registered ana = client.join("ana"), bo = client.join("bo"), cy = client.join("cy");

  Answer a = client.write(ana, 100);
  EXPECT_EQ(a.status, 200);
  EXPECT_TRUE(a.body["changed"].get<bool>());
  EXPECT_FALSE(client.write(ana, 40).body["changed"].get<bool>()) << "a worse score is not kept";
  // Were an equal score to renew the entry, ana would fall behind bo, who reaches 100 next.
  EXPECT_FALSE(client.write(ana, 100).body["changed"].get<bool>()) << "an equal one keeps the older entry";
  client.write(bo, 100);
  client.write(cy, 250);
  EXPECT_EQ(client.top(), (std::vector<std::string>{"cy 250", "ana 100", "bo 100"}));

  // cy is forced down, then ana climbs past bo again by reaching 100 anew: ties go by reach.
  a = client.write(cy, 100, true);
  EXPECT_TRUE(a.body["changed"].get<bool>());
  // All three now hold 100, and cy reached it last, so cy ranks third although it led before.
  EXPECT_EQ(a.body["entry"]["rank"], 3);
  EXPECT_EQ(client.top(), (std::vector<std::string>{"ana 100", "bo 100", "cy 100"}));
  // Unlike the plain equal write above, a forced one counts as reaching the score anew, which
  // moves ana behind both others.
  client.write(ana, 100, true);
  EXPECT_EQ(client.top(), (std::vector<std::string>{"bo 100", "cy 100", "ana 100"}));
  // Force can lower a score to zero, and a zero entry still stays on the board.
  client.write(ana, 0, true);
  EXPECT_EQ(client.top(), (std::vector<std::string>{"bo 100", "cy 100", "ana 0"}));

  // The whole entry is compared, so a field added to the answer or dropped from it fails this test
  // too.
  const Json e = client.get("/v1/boards/HIGHEST_MATCH_SCORE/top?count=1").body["entries"][0];
  EXPECT_EQ(e, (Json{{"rank", 1}, {"player", bo.id}, {"name", "bo"}, {"score", 100}, {"verified", false}}));
}

TEST_F(BoardApi, ReadsFromTheTopAreCappedAndReadsAroundAPlayerCentreOnIt) {
  board::ServerSettings settings;
  settings.boards = {"HIGHEST_MATCH_SCORE", "Weekly_2"};
  settings.registrationsPerMinute = 200;  // all 121 players join from 127.0.0.1
  RunningBoard server(*redis_, settings);
  BoardClient client(server.port());
  std::vector<Registered> players;
  for (int i = 0; i < 120; ++i) {
    players.push_back(client.join("p" + std::to_string(i)));
    // The scores are all different, so no tie rule is involved and players[i] has rank i + 1.
    client.write(players.back(), 1000 - i);  // p0 at the top
  }
  EXPECT_EQ(client.top(3), (std::vector<std::string>{"p0 1000", "p1 999", "p2 998"}));
  // There are 120 entries to read, so 100 comes from the cap and not from a lack of entries.
  EXPECT_EQ(client.top(1000).size(), 100u) << "a read from the top is capped at 100";
  EXPECT_EQ(client.top(10, "Weekly_2").size(), 0u) << "boards are apart";

  // Fetches a path and keeps just the ranks, in the order the server sent them.
  auto ranks = [&](const std::string& path) {
    std::vector<int64_t> out;
    const Answer a = client.get(path);
    for (const Json& e : a.body["entries"]) out.push_back(e["rank"].get<int64_t>());
    return out;
  };
  const std::string around = "/v1/boards/HIGHEST_MATCH_SCORE/around/";
  // players[10] has rank 11, and a span of 2 adds two ranks on either side: 9 to 13.
  EXPECT_EQ(ranks(around + std::to_string(players[10].id) + "?span=2"), (std::vector<int64_t>{9, 10, 11, 12, 13}));
  // Rank 2 with a span of 3 would begin at -1. The range is cut at 1 and not made longer at the
  // other end to make up for it.
  EXPECT_EQ(ranks(around + std::to_string(players[1].id) + "?span=3"), (std::vector<int64_t>{1, 2, 3, 4, 5}));
  // The same cut at the bottom: the last of 120 has nobody below.
  EXPECT_EQ(ranks(around + std::to_string(players[119].id) + "?span=1"), (std::vector<int64_t>{119, 120}));
  EXPECT_EQ(ranks(around + std::to_string(players[5].id) + "?span=0"), (std::vector<int64_t>{6}));

  // A registered player without a score is not found, 404, whereas the malformed queries below are
  // bad requests, 400.
  const Registered idle = client.join("idle");
  EXPECT_EQ(client.get(around + std::to_string(idle.id)).status, 404) << "no entry yet";
  // A span of 51 is refused outright, unlike a count of 1000, which is quietly cut to the cap.
  for (const char* query :
       {"top?count=0", "top?count=-3", "top?count=ten", "around/12?span=51", "around/abc", "around/0"})
    EXPECT_EQ(client.get("/v1/boards/HIGHEST_MATCH_SCORE/" + std::string(query)).status, 400) << query;
}

TEST_F(BoardApi, EveryBadWriteIsRefusedWithItsReasonAndChangesNothing) {
  board::ServerSettings settings;
  // 64 KiB is 65536 bytes. The oversized case carries a replay of 71680 characters and passes it,
  // while the deep nesting case is 10000 bytes and stays below, so that one has to be refused for
  // its content.
  settings.maxBodyBytes = 64 << 10;
  RunningBoard server(*redis_, settings);
  BoardClient client(server.port());
  const Registered ana = client.join("ana"), bo = client.join("bo");
  // The cases that carry a usable number mostly offer more than 500, so a write that slipped
  // through would show on the board at the end.
  client.write(ana, 500);
  const std::string id = std::to_string(ana.id);
  const std::string scores = "/v1/boards/HIGHEST_MATCH_SCORE/scores";

  // A request and the status it must get; what names the case in a failure message.
  struct Case {
    const char* what;
    std::string path, body, token;
    int status;
  };
  // Bad content gives 400, a missing or malformed token 401, a well-formed token that is not this
  // player's 403, and an unknown board or player 404. The unknown player is sent with ana's real
  // token and must still give 404, not 403. 2147483648 is the first score past the allowed range.
  const std::vector<Case> cases = {
      {"malformed JSON", scores, R"({"player": )" + id + R"(, "score": )", ana.token, 400},
      {"not an object", scores, "[1, 2]", ana.token, 400},
      {"deep nesting", scores, std::string(5000, '[') + std::string(5000, ']'), ana.token, 400},
      {"score as text", scores, R"({"player": )" + id + R"(, "score": "900"})", ana.token, 400},
      {"fractional score", scores, R"({"player": )" + id + R"(, "score": 900.5})", ana.token, 400},
      {"score as bool", scores, R"({"player": )" + id + R"(, "score": true})", ana.token, 400},
      {"negative score", scores, R"({"player": )" + id + R"(, "score": -1})", ana.token, 400},
      {"score over 2^31-1", scores, R"({"player": )" + id + R"(, "score": 2147483648})", ana.token, 400},
      {"huge score", scores, R"({"player": )" + id + R"(, "score": 1e300})", ana.token, 400},
      {"missing score", scores, R"({"player": )" + id + R"(})", ana.token, 400},
      {"player as text", scores, R"({"player": ")" + id + R"(", "score": 900})", ana.token, 400},
      {"force not a bool", scores, R"({"player": )" + id + R"(, "score": 900, "force": 1})", ana.token, 400},
      {"replay not text", scores, R"({"player": )" + id + R"(, "score": 900, "replay": 7})", ana.token, 400},
      {"replay not base64", scores, R"({"player": )" + id + R"(, "score": 900, "replay": "**"})", ana.token, 400},
      {"unknown field", scores, R"({"player": )" + id + R"(, "score": 900, "rank": 1})", ana.token, 400},
      {"unknown board", "/v1/boards/NO_SUCH/scores", R"({"player": )" + id + R"(, "score": 900})", ana.token, 404},
      {"board name not UTF-8", "/v1/boards/%FF%FE/scores", R"({"player": )" + id + R"(, "score": 900})", ana.token,
       404},
      {"board name with a slash", "/v1/boards/a%2Fb/scores", R"({"player": )" + id + R"(, "score": 900})", ana.token,
       404},
      {"no token", scores, R"({"player": )" + id + R"(, "score": 900})", "", 401},
      {"malformed token", scores, R"({"player": )" + id + R"(, "score": 900})", "short", 401},
      {"made-up token", scores, R"({"player": )" + id + R"(, "score": 900})", board::newToken(), 403},
      {"another player's token", scores, R"({"player": )" + id + R"(, "score": 900})", bo.token, 403},
      {"unknown player", scores, R"({"player": 42, "score": 900})", ana.token, 404},
      {"oversized body", scores,
       R"({"player": )" + id + R"(, "score": 900, "replay": ")" + std::string(70 << 10, 'A') + "\"}", ana.token, 413},
  };
  for (const Case& c : cases) {
    const Answer a = client.post(c.path, c.body, c.token);
    EXPECT_EQ(a.status, c.status) << c.what << ": " << a.body;
    // The order of the tests matters: reading a field of an answer that is not an object would
    // throw instead of failing the case by name.
    EXPECT_TRUE(a.body.is_object() && a.body.contains("error") && !a.body["error"].get<std::string>().empty())
        << c.what;
  }
  EXPECT_EQ(client.top(), (std::vector<std::string>{"ana 500"}));
  // The flush before the test removed the stream, and Redis gives length 0 for a stream that does
  // not exist, so a single queued check would show.
  EXPECT_EQ(board::RedisConnection(board::RedisAddress{"127.0.0.1", redis_->port()})
                .command({"XLEN", board::kCheckStream})
                .integer(),
            0)
      << "no replay check was queued";
}

TEST_F(BoardApi, OneTokenGetsSoManyRequestsAMinute) {
  board::ServerSettings settings;
  settings.requestsPerMinute = 5;
  RunningBoard server(*redis_, settings);
  BoardClient client(server.port());
  // Joining does not use up the count of the token it returns: all five writes below still go
  // through.
  const Registered ana = client.join("ana"), bo = client.join("bo");
  // The scores rise, so each write changes the entry and the board should end on 5, not on the
  // refused 99.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(client.write(ana, i).status, 200) << i;
  const Answer refused = client.write(ana, 99);
  EXPECT_EQ(refused.status, 429);
  EXPECT_NE(refused.body["error"].get<std::string>().find("minute"), std::string::npos);
  EXPECT_EQ(client.write(bo, 7).status, 200) << "another token has its own count";
  EXPECT_EQ(client.top(), (std::vector<std::string>{"bo 7", "ana 5"}));
  // The count lasts a minute.
  board::RedisConnection redis(board::RedisAddress{"127.0.0.1", redis_->port()});
  // The counter's key holds the token's hash, not the token. Redis answers -1 for a key without an
  // expiry and -2 for a missing one, so a count that would block the player for good fails the
  // check for a positive value.
  const int64_t ttl = redis.command({"TTL", "rate:" + board::tokenHash(ana.token)}).integer();
  EXPECT_GT(ttl, 0);
  EXPECT_LE(ttl, 60);
  redis.command({"DEL", "rate:" + board::tokenHash(ana.token)});  // as if the minute had passed
  EXPECT_EQ(client.write(ana, 99).status, 200);
}

TEST_F(BoardApi, OneAddressGetsSoManyRegistrationsAMinute) {
  board::ServerSettings settings;
  settings.registrationsPerMinute = 3;
  RunningBoard server(*redis_, settings);
  BoardClient client(server.port());
  for (int i = 0; i < 3; ++i) client.join("p" + std::to_string(i));
  const Answer refused = client.post("/v1/players", R"({"name": "p3"})");
  EXPECT_EQ(refused.status, 429);
  EXPECT_NE(refused.body["error"].get<std::string>().find("minute"), std::string::npos) << refused.body;
  // The answer is 429 and not 400, so the limit applies before the body is judged.
  EXPECT_EQ(client.post("/v1/players", "not json").status, 429) << "every attempt counts, good or bad";
  board::RedisConnection redis(board::RedisAddress{"127.0.0.1", redis_->port()});
  EXPECT_EQ(redis.command({"KEYS", "player:*"}).size(), 3u) << "no player was made past the limit";
  // The count lasts a minute.
  const int64_t ttl = redis.command({"TTL", "joins:127.0.0.1"}).integer();
  EXPECT_GT(ttl, 0);
  EXPECT_LE(ttl, 60);
  redis.command({"DEL", "joins:127.0.0.1"});  // as if the minute had passed
  EXPECT_EQ(client.post("/v1/players", R"({"name": "p3"})").status, 201);
}

TEST_F(BoardApi, RedisGoingAwayIsAnErrorAnswerNotACrash) {
  // A Redis of its own, because stopping the shared one would break the tests that follow.
  LocalRedis own;
  RunningBoard server(own);
  BoardClient client(server.port());
  // Registered while Redis still runs, so the write below carries a real token and its 503 comes
  // from the lost store, not from a bad login.
  const Registered ana = client.join("ana");
  own.stop();
  const Answer a = client.write(ana, 10);
  EXPECT_EQ(a.status, 503);
  // The health check covers Redis too, not merely the server process.
  EXPECT_EQ(client.get("/v1/health").status, 503);
  EXPECT_EQ(client.get("/v1/boards/HIGHEST_MATCH_SCORE/top").status, 503);
}

TEST_F(BoardApi, ServesOverTlsWithACertificateAndKey) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tidefire-tls-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
  // The certificate names the address as an IP entry because the client connects by address and
  // checks it against the certificate. The command needs openssl on the path; without it the test
  // fails and is not skipped.
  const std::string make =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
      "subjectAltName=IP:127.0.0.1 -keyout " +
      key + " -out " + cert + " 2>/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  board::ServerSettings settings;
  settings.certFile = cert;
  settings.keyFile = key;
  {
    // The inner block ends this server before the next one is tried and before the folder with its
    // files is deleted.
    RunningBoard server(*redis_, settings);
    httplib::SSLClient tls("127.0.0.1", server.port());
    // The certificate is self-signed, so it serves as its own authority and verification can stay
    // on.
    tls.set_ca_cert_path(cert.c_str());
    tls.enable_server_certificate_verification(true);
    const Answer a = answerOf(tls.Get("/v1/health"));
    EXPECT_EQ(a.status, 200);
    httplib::Client plain("127.0.0.1", server.port());
    // No answer at all and an answer other than 200 both pass; what may not happen is a normal
    // reply without TLS.
    EXPECT_FALSE(plain.Get("/v1/health") && plain.Get("/v1/health")->status == 200) << "no plain HTTP on a TLS port";
  }
  // The certificate file holds no private key, so the server must refuse to start and not fall
  // back to plain HTTP.
  settings.keyFile = cert;  // not a key
  EXPECT_THROW(RunningBoard(*redis_, settings), std::runtime_error);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tf::testing
