#pragma once
// The world of one run of the game, however it is played (headless, in a window, in a headset,
// a replay): every type registered, the world with the run's seed and data folder, its developer
// log (GameLog), and the game's content as its build list (--quick applied). The content loads
// first, so content that does not load throws DataError before any window, headset or sound
// device is opened. The caller then adds the systems (installHeadlessSystems with its backends)
// and its own, and opens the first scene.
#include <string>

#include "app/game.h"
#include "app/game_log.h"
#include "engine/core/world.h"

namespace tf {

class GameWorld {
 public:
  // `dataDir` in place of the options' own (a replay plays in a scratch folder).
  explicit GameWorld(const GameOptions& options) : GameWorld(options, options.dataDir) {}
  GameWorld(const GameOptions& options, const std::string& dataDir);

  World& world() { return world_; }
  const std::string& logPath() const { return log_.path(); }

 private:
  World world_;
  GameLog log_;
};

}  // namespace tf
