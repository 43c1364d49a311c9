#pragma once
// A replay check worker: takes checks from the Redis stream "checks" as a member of the consumer
// group "checkers", runs each replay headless with the game (`tidefire replay FILE`) and marks the
// score verified only when the replay ends with it; a forged one is refused and logged.
//
// A worker that dies mid-check leaves its check pending in the group; after `claimAfterSeconds`
// another worker claims it (XAUTOCLAIM) and checks it again. A check is tried `maxAttempts` times
// at most, so a replay that kills every worker ends refused instead of going round for ever.
// Add workers to check more replays at once; they share nothing but Redis.
#include <atomic>
#include <string>

#include "board/board_store.h"
#include "board/redis.h"

namespace tf::board {

struct WorkerSettings {
  std::string name;            // the consumer's name in the group; unique per worker
  std::string game;            // the game's executable
  int claimAfterSeconds = 60;  // a check pending this long under a silent worker is taken over
  int timeoutSeconds = 300;    // a replay run that takes longer is stopped and refused
  int maxAttempts = 3;
};

// What running a replay gave.
struct ReplayRun {
  bool ran = false;  // the game ran the replay to its end
  int exitStatus = -1;
  long long score = -1;  // from its "score N" line
  std::string message;   // the game's own words when it did not run to the end or disagreed
};

class CheckWorker {
 public:
  CheckWorker(WorkerSettings settings, RedisPool& redis);

  // Takes one check (a stale one first, else a new one, waiting up to `waitMs` for it) and
  // decides it. False when there was none.
  bool runOnce(int waitMs);
  // Runs until `stop` is set (checked at least once a second).
  void run(const std::atomic<bool>& stop);

  // Runs `game replay FILE` and reads its verdict.
  ReplayRun runReplay(const std::string& replayBytes) const;

 private:
  void decide(const std::string& entryId, const std::string& checkId);

  WorkerSettings settings_;
  BoardStore store_;
};

}  // namespace tf::board
