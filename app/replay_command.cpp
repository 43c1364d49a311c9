/*
 * Plays a recorded run again and compares its score with the recorded one. replayCommand reads the
 * file and turns away a recording of another build; playReplay then builds a world from the
 * recorded seed and quick setting, with the feed's backends in place of real devices, and steps it
 * with the recorded frame times until the frames run out or the game quits.
 */
#include "app/replay_command.h"

#include <stdlib.h>

#include <filesystem>
#include <iostream>

#include "app/build_id.h"
#include "app/game.h"
#include "app/game_world.h"
#include "app/match_record.h"
#include "app/setup.h"
#include "engine/replay/replay_feed.h"

namespace tf {

namespace {

// A data folder of the replay's own, gone with it: the player's profile and leaderboard stay untouched.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tidefire-replay-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so pattern holds the real path
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a data folder for the replay");
    path_ = pattern;
  }
  ~ScratchFolder() {
    // With an error code a failed removal is ignored; an exception leaving a destructor would end
    // the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

ReplayOutcome playReplay(const Replay& replay) {
  // Declared before the world, so the folder is removed only after the world that uses it is
  // destroyed.
  const ScratchFolder data;
  GameOptions options;
  options.seed = replay.seed;
  options.quick = replay.quick;
  GameWorld game(options, data.path());
  World& world = game.world();
  ReplayFeed feed(replay);
  Backends backends;
  backends.input = feed.makeInputBackend();
  backends.headset = feed.makeHeadsetBackend();
  backends.userName = "replay";
  installHeadlessSystems(world, std::move(backends));
  auto& record = world.addSystem(std::make_unique<MatchRecord>());
  world.openScene(0);
  ReplayOutcome out;
  // The loop counts with the feed's own index and advances it after the step, which keeps the feed
  // and the frame time on the same recorded frame.
  for (; feed.frame < replay.frames.size() && !world.quitRequested(); ++feed.frame) {
    world.step(replay.frames[feed.frame].realDelta);
    ++out.frames;
  }
  if (!record.matches().empty()) out.score = record.matches().back().score;
  return out;
}

int replayCommand(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0] == "--help" || args[0] == "-h") {
    std::cerr << "usage: tidefire replay FILE\n";
    // A single argument here is a request for help and succeeds; any other count is misuse.
    return args.size() == 1 ? 0 : 2;
  }
  Replay replay;
  try {
    replay = readReplayFile(args[0]);
  } catch (const ReplayError& e) {
    std::cerr << "tidefire replay: " << e.what() << '\n';
    return 2;
  }
  if (replay.buildId != kBuildId) {
    std::cerr << "tidefire replay: " << args[0] << " was recorded by build " << replay.buildId << "; this is build "
              << kBuildId << ", which may play it differently\n";
    return 2;
  }
  const ReplayOutcome out = playReplay(replay);
  std::cout << "score " << out.score << '\n';
  if (out.score == replay.score) return 0;
  std::cerr << "tidefire replay: the replay ends with score " << out.score << "; it recorded " << replay.score << '\n';
  return 1;
}

}  // namespace tf
