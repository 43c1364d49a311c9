#pragma once
// Where the developer log of a player's run goes: stderr with --verbose, else the file
// tidefire.log in the data folder, written as the lines come. Each run adds to it under a line
// with the version and the time it started, so a second game on the same folder does not wipe
// the first one's; past kSizeLimit the old log moves to tidefire.log.1 at the next start. The
// player's terminal keeps the game's own few lines (progress, summary, what went wrong).
#include <memory>
#include <string>

namespace tf {

class World;

class GameLog {
 public:
  static constexpr const char* kFileName = "tidefire.log";
  static constexpr unsigned long kSizeLimit = 1 << 20;  // bytes

  // Takes over the world's log lines. A file that cannot be made leaves them on stderr.
  GameLog(World& world, bool verbose);

  // The log file, "" when the lines go to stderr.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace tf
