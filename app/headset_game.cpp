/*
 * Plays one game in a headset, from loading the content to the summary. The world is built first,
 * then the OpenXR session, whose backends feed the systems; the match record and the first scene
 * follow, and the session then runs the frames. Exceptions from building the world or the session
 * come back in startError, except a DataError from the world, which goes on to the caller.
 */
#include "app/headset_game.h"

#include <ostream>

#include "app/backend_modules.h"
#include "app/game.h"
#include "app/game_world.h"
#include "app/match_record.h"
#include "app/setup.h"
#include "engine/core/data_error.h"

namespace tf {

GameSummary playInHeadset(const GameOptions& o, std::ostream& messages, const HeadsetPlay& play) {
  GameSummary summary;
  std::unique_ptr<GameWorld> game;
  try {
    game = std::make_unique<GameWorld>(o);
  } catch (const DataError&) {
    throw;  // content that does not load ends every mode alike: one line, status 2
  } catch (const std::exception& e) {
    summary.startError = e.what();
    return summary;
  }
  World& world = game->world();
  summary.logPath = game->logPath();
  // Declared after game, so the session, which was given the world's log, is destroyed before the
  // world.
  std::unique_ptr<OpenXrSession> headset;
  try {
    headset = std::make_unique<OpenXrSession>(world.log(), play.xr);
  } catch (const std::exception& e) {
    summary.startError = e.what();
    return summary;
  }
  Backends backends;
  backends.input = headset->inputBackend();
  backends.headset = headset->headsetBackend();
  backends.userName = o.userName;
  backends.realTime = true;
  if (play.sound) backends.audio = soundModule().openPlayersSound(world, o.verbose, messages);
  installHeadlessSystems(world, std::move(backends));
  auto& record = world.addSystem(std::make_unique<MatchRecord>(MatchRecordOptions{.matchLimit = o.matches}));
  if (play.onStart) play.onStart(world);
  world.openScene(play.firstScene);
  headset->run(world, play.onFrame);
  world.notifyQuit();  // the profile is written here
  summary = summarize(world, record);
  summary.quitCleanly = true;  // the player's own way out, or the runtime's
  // The assignment from summarize replaced the whole struct, so the log path has to be filled in
  // again.
  summary.logPath = game->logPath();
  return summary;
}

bool headsetAvailable() { return OpenXrSession::headsetAvailable(); }

namespace {
constexpr HeadsetModule kHeadset{.headsetAvailable = headsetAvailable, .playInHeadset = playInHeadset};
}

}  // namespace tf

// tidefire-headset.so's entry.
const tf::HeadsetModule* tidefire_headset_module() { return &tf::kHeadset; }
