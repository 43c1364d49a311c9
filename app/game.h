#pragma once
// The game played from the menu: headless by the autoplay player (the main job), or in a desktop
// window by a person with mouse and keyboard. The command line (command_line.h) fills GameOptions.
//
// Headless plays N matches (default 1) from the menu and quits through the menu's quit button;
// with a screenshot it draws the run offscreen and ends at the picture's game time. --quick
// lowers the energy capacity (kQuickEnergyTime) so a match takes about a minute. While it
// runs, a progress line goes to stderr (rewritten in place on a terminal, one line every ten
// game seconds elsewhere); at the end a summary goes to stdout.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace tf {

class World;

// Energy capacity of a --quick match, s of game time: with the kills' top-ups a match lasts about
// a minute.
inline constexpr float kQuickEnergyTime = 20;

struct GameOptions {
  int matches = 1;  // the run ends after this many; 0: when the player quits (the window)
  bool quick = false;
  uint64_t seed = 1;
  std::string dataDir;       // empty: the user's data directory
  std::string userName;      // the local leaderboard's user; empty: the login name
  std::string audioOut;      // a sound file for the run's mix (OpenAL Soft's loopback device)
  bool verbose = false;      // the developer log on stderr; else in the data folder's log file
  std::string boardUrl;      // the score server to post to and read from; empty: the local leaderboard
  std::string recordFile;    // the run's replay goes here (`tidefire replay FILE` plays it again)
  std::string screenshot;    // a PNG of the frame at `screenshotAt`, then the run ends
  double screenshotAt = 30;  // s of game time
  int screenshotWidth = 1280, screenshotHeight = 720;  // pixels
  float frameTime = 1.0f / 72.0f;                      // s of real time per frame
  bool progressInPlace = false;                        // rewrite the progress line (a terminal)
  // Told after every frame with the frame's cost in seconds of wall time (benchmarks measure).
  std::function<void(World& world, double frameSeconds)> onFrame;
};

struct MatchResult {
  float matchTime = 0;  // s of game time
  int hits = 0;
  int score = 0;
};

struct GameSummary {
  std::vector<MatchResult> matches;
  int bestBefore = 0;
  int bestAfter = 0;
  std::vector<std::string> leaderboardRows;  // as the menu shows them: rank, user name, score
  bool quitCleanly = false;                  // through the menu's quit button
  std::string audioError;                    // why the mix could not be written
  std::string profileError;                  // why the profile could not be saved: no new best is kept
  std::string startError;                    // why the game did not start (no window)
  std::string logPath;                       // where the developer log went ("": stderr)
  std::string screenshotError;               // why the picture could not be written
  std::string recordError;                   // why the --record file could not be written
  int sceneErrors = 0;
  double gameSeconds = 0;
};

// The game's content, with the options that change it (--quick), as the world's build list.
// Throws DataError for a file that does not load.
void loadGame(World& world, const GameOptions& options);

// Throws DataError, before anything is played, when the game's content does not load (a file
// missing or refused), and ModuleError when --screenshot or --audio-out finds its backend
// library missing (backend_modules.h).
GameSummary playHeadless(const GameOptions& options, std::ostream& progress);
void printSummary(const GameSummary& summary, std::ostream& out);
// Whether the run did all it was asked: started, wrote its files and the profile, quit through the
// game. The executable's exit status is 0 only then.
bool runSucceeded(const GameSummary& summary);

}  // namespace tf
