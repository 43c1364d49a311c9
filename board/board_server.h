#pragma once
// The board's HTTP/1.1 JSON API (cpp-httplib), over TLS when a certificate and key are given.
//
//   POST /v1/players                    {"name": "ana"}  -> 201 {"id": 123, "name": "ana", "token": "..."}
//   GET  /v1/players/ID                 -> {"id": 123, "name": "ana"}
//   POST /v1/boards/NAME/scores         Authorization: Bearer TOKEN
//                                       {"player": 123, "score": 900, "force": false, "replay": "BASE64"}
//                                       -> 200 {"changed": true, "entry": ENTRY}; with a replay
//                                       -> 202 {"check": "ID", "status": "pending"}
//   GET  /v1/boards/NAME/top?count=N    -> {"board": NAME, "entries": [ENTRY ...]}  (N 1..100, default 10;
//                                       more is capped at 100)
//   GET  /v1/boards/NAME/around/ID?span=K   the player's entry and K above and below (K 0..50, default 5)
//   GET  /v1/checks/ID                  -> {"check": ID, "status": "pending"|"verified"|"refused", "reason": ...}
//   GET  /v1/health                     -> {"ok": true} when Redis answers
//
//   ENTRY = {"rank": 1, "player": 123, "name": "ana", "score": 900, "verified": false}
//
// Every refusal is {"error": "what was wrong"} with its status (400 bad input, 401 no or a
// malformed token, 403 a token that is not the player's, 404 unknown board, player or check,
// 413 a body over the limit, 429 too many requests under one token or registrations from one
// client address this minute, 503 Redis away)
// and changes nothing. A player's id travels as a JSON number.
//
// Request threads share a pool of Redis connections and keep nothing else between requests.
#include <memory>
#include <string>
#include <vector>

#include "board/board_store.h"
#include "board/redis.h"

namespace httplib {
class Server;
}

namespace tf::board {

struct ServerSettings {
  std::string host = "127.0.0.1";
  int port = 0;                   // 0: any free port (port() tells which)
  std::string certFile, keyFile;  // both set: TLS
  std::vector<std::string> boards = {"HIGHEST_MATCH_SCORE"};
  int requestsPerMinute = 120;  // per token
  // Per client address as the server sees it (behind a load balancer: the balancer's, unless it
  // keeps the client's address); players behind one router share it.
  int registrationsPerMinute = 20;
  size_t maxBodyBytes = 2 << 20;  // a long match's replay is well under a megabyte
  int threads = 8;
};

class BoardServer {
 public:
  BoardServer(ServerSettings settings, RedisPool& redis);  // throws on a bad certificate or key
  ~BoardServer();

  // Binds the listening socket; false (with `error`) when it cannot.
  bool bind(std::string& error);
  int port() const { return port_; }
  void run();   // serves until stop()
  void stop();  // from any thread

 private:
  void routes();

  ServerSettings settings_;
  BoardStore store_;
  std::unique_ptr<httplib::Server> http_;
  int port_ = 0;
};

}  // namespace tf::board
