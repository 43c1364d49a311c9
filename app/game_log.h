#pragma once
// Where the developer log of a player's run goes: stderr with --verbose, else the file
// tidefire.log in the data folder (the last run's, written as the lines come). The player's
// terminal keeps the game's own few lines (progress, summary, what went wrong).
#include <memory>
#include <string>

namespace tf {

class World;

class GameLog {
 public:
  static constexpr const char* kFileName = "tidefire.log";

  // Takes over the world's log lines. A file that cannot be made leaves them on stderr.
  GameLog(World& world, bool verbose);

  // The log file, "" when the lines go to stderr.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace tf
