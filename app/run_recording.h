#pragma once
// A run's recording: with --record FILE, and on every run that posts to a score server, so that
// its scores go with their replay and the server can check them. The replay's score is the
// result of the last match that ended (MatchRecord).
//
//   RunRecording recording(world, options);
//   recording.wrap(backends);                 // before installHeadlessSystems
//   ... world.addSystem(MatchRecord) ...; recording.follow(record);
//   recording.finish();                       // the run is over: writes --record's file
#include <functional>
#include <memory>
#include <string>

#include "app/game.h"
#include "app/setup.h"
#include "engine/replay/recording.h"

namespace tf {

class MatchRecord;

class RunRecording {
 public:
  RunRecording(World& world, const GameOptions& options);

  void wrap(Backends& backends);  // the input and headset backends
  void follow(const MatchRecord& record) { record_ = &record; }

  // Frame thread: the work that makes the replay file of the run so far. It shares the frames
  // recorded until now rather than copying them, and may run on another thread.
  std::function<std::string()> replaySoFar();
  // Writes --record's file, if one was asked for; "" or why it could not be written.
  std::string finish();

 private:
  int64_t score() const;

  std::string file_;
  std::unique_ptr<Recording> recording_;
  const MatchRecord* record_ = nullptr;
};

// The score server of the run: --board URL, else the board_url setting in the data folder; "": none.
std::string boardUrlOf(World& world, const GameOptions& options);

// The online backend for the run's score server, with this run's replays; null without one.
std::unique_ptr<OnlineBackend> makeBoardBackend(World& world, const GameOptions& options, RunRecording& recording,
                                                bool answerInNextFrame);

}  // namespace tf
