#pragma once
// The bodies of the API's writes, read and checked before anything is asked of Redis. A body
// that is not what the API takes is a Refusal with its status and the reason for the player.
//
//   POST /v1/players               {"name": "ana"}
//   POST /v1/boards/NAME/scores    {"player": 123, "score": 900, "force": false, "replay": "BASE64"}
#include <cstdint>
#include <string>

namespace tf::board {

inline constexpr size_t kMaxReplayBytes = 1 << 20;  // a long match records well under this

struct Refusal {
  int status;  // 400 bad input, 413 too large, or what the route decides
  std::string message;
};

struct Registration {
  std::string name;  // checked: UTF-8, 1 to 32 characters, no control characters
};

struct ScoreWrite {
  uint64_t player = 0;  // 1 .. 2^63-1
  int64_t score = 0;    // 0 .. 2^31-1
  bool force = false;
  std::string replay;  // the replay file's bytes (base64 decoded); empty without one
};

Registration readRegistration(const std::string& body);  // throws Refusal
ScoreWrite readScoreWrite(const std::string& body);      // throws Refusal

}  // namespace tf::board
