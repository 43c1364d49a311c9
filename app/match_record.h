#pragma once
// What a run's summary tells: the best score as the profile held it at the start, every match's
// result as it ends, and (headless) a progress line while one runs. Read from the game scene's
// match controller after each frame, so headless and window runs record the same way.
//
//   world.addSystem(std::make_unique<MatchRecord>(MatchRecordOptions{.matchLimit = 3}));
#include <iosfwd>
#include <vector>

#include "app/game.h"
#include "engine/core/ref.h"
#include "engine/core/system.h"

namespace tf {

class InZoneSpawn;

struct MatchRecordOptions {
  std::ostream* progress = nullptr;  // where the progress line goes; none: no progress
  bool progressInPlace = false;      // rewrite the line (a terminal), else one every kProgressEvery
  // After this many matches the run quits as soon as the player leaves the last one's game scene
  // (restart, menu or quit); 0: no limit. The autoplay player ends its runs by itself.
  int matchLimit = 0;
};

class MatchRecord : public System {
 public:
  static constexpr double kProgressEvery = 10;  // s of game time between progress lines

  explicit MatchRecord(MatchRecordOptions options = {}) : options_(options) {}

  void present(World& world) override;  // the frame is over: read the controller

  const std::vector<MatchResult>& matches() const { return matches_; }
  int bestBefore() const { return bestBefore_; }

 private:
  void printProgress(const InZoneSpawn& controller, const MatchResult& now);

  MatchRecordOptions options_;
  std::vector<MatchResult> matches_;
  int bestBefore_ = 0;
  bool bestRead_ = false;
  Ref<InZoneSpawn> controller_;
  bool matchOver_ = true;
  double nextProgress_ = 0;
};

// The summary of a run that has quit (the profile written by World::notifyQuit): the record's
// matches and best scores, the menu's leaderboard rows if the menu is open, whether the profile
// could be saved, the scene errors.
GameSummary summarize(World& world, const MatchRecord& record);

}  // namespace tf
