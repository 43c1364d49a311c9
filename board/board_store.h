#pragma once
// The board's data in Redis. Nothing is kept in the process: any number of servers and check
// workers share one Redis (or a Redis Cluster: a board's keys share the hash tag {NAME}, so every
// script touches one slot).
//
//   player:ID                 hash  name, token (BLAKE2b hash of the token, hex)
//   board:{NAME}:ranks        sorted set of "REACHED:ID", by -score: the best first, and of equal
//                             scores the one reached first (REACHED is a 16-digit hex counter)
//   board:{NAME}:entries      hash  ID -> {"m": member, "s": score, "v": 0|1 verified, "n": name}
//   board:{NAME}:reached      counter behind REACHED
//   rate:TOKENHASH            requests under one token in the current minute (expires after it)
//   joins:ADDRESS             registrations from one client address in the current minute (likewise)
//   checks                    stream of replay checks ("check" -> ID), consumer group "checkers"
//   check:ID                  hash  board, player, name, score, force, replay, status, reason,
//                             attempts; expires a day after it is made
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/redis.h"

namespace tf::board {

struct Player {
  uint64_t id = 0;
  std::string name;
  std::string tokenHash;
};

struct Entry {
  int64_t rank = 0;  // 1 at the top
  uint64_t player = 0;
  std::string name;
  int64_t score = 0;
  bool verified = false;
};

struct WriteOutcome {
  bool changed = false;  // the entry took the score (or became verified)
  Entry entry;           // the player's entry after the write
};

enum class CheckStatus { Pending, Verified, Refused };
const char* checkStatusName(CheckStatus status);

struct Check {
  std::string id;
  std::string board;
  uint64_t player = 0;
  std::string name;
  int64_t score = 0;
  bool force = false;
  std::string replay;  // the replay file's bytes
  CheckStatus status = CheckStatus::Pending;
  std::string reason;  // why it was refused
  int64_t attempts = 0;
};

inline constexpr const char* kCheckStream = "checks";
inline constexpr const char* kCheckGroup = "checkers";

class BoardStore {
 public:
  explicit BoardStore(RedisPool& pool) : pool_(pool) {}

  Player registerPlayer(const std::string& name, const std::string& tokenHash);
  std::optional<Player> player(uint64_t id);

  // Counts one request under `tokenHash` and returns the count of this minute.
  int64_t countRequest(const std::string& tokenHash);
  // Counts one registration from the client `address` and returns the count of this minute.
  int64_t countRegistration(const std::string& address);

  // Keeps the better of the stored and the new score unless `force`; equal scores keep the
  // older entry (it reached the score first) but a verified write marks it verified.
  WriteOutcome write(const std::string& board, uint64_t player, const std::string& name, int64_t score, bool force,
                     bool verified);
  std::vector<Entry> top(const std::string& board, int count);
  // The player's entry with up to `span` entries above and below it; empty when the player has
  // no entry on the board.
  std::vector<Entry> around(const std::string& board, uint64_t player, int span);

  // Replay checks.
  std::string addCheck(const Check& check);  // returns its id; the check is queued for a worker
  std::optional<Check> check(const std::string& id, bool withReplay = false);
  int64_t countAttempt(const std::string& id);
  void finishCheck(const std::string& id, CheckStatus status, const std::string& reason);

  RedisPool& pool() { return pool_; }

 private:
  RedisPool& pool_;
};

}  // namespace tf::board
