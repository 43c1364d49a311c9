/*
 * Lets a test talk to a live board over HTTP on the loopback address. RunningBoard binds a
 * BoardServer and serves it on a thread until it is destroyed; its port goes to a BoardClient,
 * whose calls come back as an Answer with status and parsed body. A test registers a player with
 * join, hands the resulting id and token to write, and reads the ranking with top.
 */
#pragma once
// A board server of the test's own, in this process, on a Redis of its own, and a client for it.
#include <httplib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "board/board_server.h"
#include "board/tokens.h"
#include "tests/testing/local_redis.h"

namespace tf::testing {

using Json = nlohmann::json;

class RunningBoard {
 public:
  explicit RunningBoard(const LocalRedis& redis, board::ServerSettings settings = {})
      : pool_(board::RedisAddress{"127.0.0.1", redis.port()}) {
    board::initCrypto();
    settings.host = "127.0.0.1";
    // Port 0 lets the system pick a free port, so boards of parallel tests do not collide; port()
    // tells which one it became.
    settings.port = 0;
    server_ = std::make_unique<board::BoardServer>(settings, pool_);
    std::string error;
    if (!server_->bind(error)) throw std::runtime_error(error);
    // The thread starts after bind has succeeded, so a failed bind throws while there is no thread
    // yet that would need joining.
    thread_ = std::thread([this] { server_->run(); });
  }
  ~RunningBoard() {
    // Stop comes before join, which would otherwise wait for run() without end.
    server_->stop();
    thread_.join();
  }
  int port() const { return server_->port(); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port()); }
  board::RedisPool& pool() { return pool_; }

 private:
  // Declared before server_, which is built on it, so the pool is constructed first and destroyed
  // last.
  board::RedisPool pool_;
  std::unique_ptr<board::BoardServer> server_;
  std::thread thread_;
};

struct Answer {
  int status = 0;  // 0: no answer at all
  Json body;
};

inline Answer answerOf(const httplib::Result& r) {
  if (!r) return {};
  // Parsing with exceptions off turns a body that is not JSON into a discarded value, so the
  // status can still be checked.
  return {r->status, Json::parse(r->body, nullptr, false)};
}

struct Registered {
  uint64_t id = 0;
  std::string token;
};

// A plain-HTTP client of the board's API.
class BoardClient {
 public:
  explicit BoardClient(int port) : http_("127.0.0.1", port) { http_.set_read_timeout(10, 0); }

  Answer post(const std::string& path, const std::string& body, const std::string& token = "") {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    return answerOf(http_.Post(path.c_str(), headers, body, "application/json"));
  }
  Answer get(const std::string& path) { return answerOf(http_.Get(path.c_str())); }

  Registered join(const std::string& name) {
    const Answer a = post("/v1/players", Json{{"name", name}}.dump());
    if (a.status != 201) throw std::runtime_error("registration failed: " + a.body.dump());
    return {a.body["id"].get<uint64_t>(), a.body["token"].get<std::string>()};
  }
  Answer write(const Registered& p, int64_t score, bool force = false,
               const std::string& board = "HIGHEST_MATCH_SCORE") {
    return post("/v1/boards/" + board + "/scores", Json{{"player", p.id}, {"score", score}, {"force", force}}.dump(),
                p.token);
  }
  // "name score" per entry of the top, in order.
  std::vector<std::string> top(int count = 10, const std::string& board = "HIGHEST_MATCH_SCORE") {
    std::vector<std::string> rows;
    const Answer a = get("/v1/boards/" + board + "/top?count=" + std::to_string(count));
    for (const Json& e : a.body["entries"])
      rows.push_back(e["name"].get<std::string>() + " " + std::to_string(e["score"].get<int64_t>()));
    return rows;
  }

 private:
  httplib::Client http_;
};

}  // namespace tf::testing
