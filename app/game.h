#pragma once
// The main job: the game played from the menu, headless, by the autoplay player.
//
//   tidefire --headless --autoplay [--matches N] [--quick] [--seed N] [--data-dir DIR] [--user-name NAME]
//            [--audio-out FILE.wav]
//   tidefire --window                     the game in a desktop window, played with mouse and keyboard
//   tidefire --screenshot FILE.png [--at SECONDS] [--size WxH]   the autoplay run's picture at that
//                                         game time, drawn offscreen
//
// Plays N matches (default 1) from the menu and quits through the menu's quit button. --quick
// lowers the energy capacity (kQuickEnergyTime) so a match takes about a minute. While it
// runs, a progress line goes to stderr (rewritten in place on a terminal, one line every ten
// game seconds elsewhere); at the end a summary goes to stdout.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace tf {

class World;

// Energy capacity of a --quick match, s of game time: with the kills' top-ups a match lasts about
// a minute.
inline constexpr float kQuickEnergyTime = 20;

struct GameOptions {
  int matches = 1;
  bool quick = false;
  uint64_t seed = 1;
  std::string dataDir;   // empty: the user's data directory
  std::string userName;  // the local leaderboard's user; empty: the login name
  std::string audioOut;  // a WAV file for the run's mix (OpenAL Soft's loopback device)
  bool window = false;   // play in a desktop window instead
  std::string screenshot;          // a PNG of the frame at `screenshotAt`, then the run ends
  double screenshotAt = 30;        // s of game time
  int screenshotWidth = 1280, screenshotHeight = 720;  // pixels
  float frameTime = 1.0f / 72.0f;  // s of real time per frame
  bool progressInPlace = false;    // rewrite the progress line (a terminal)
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
  std::string screenshotError;               // why the picture could not be written
  int sceneErrors = 0;
  double gameSeconds = 0;
};

// Parses the main job's arguments; false with `error` set for a bad one.
bool parseGameOptions(const std::vector<std::string>& args, GameOptions& options, std::string& error);

GameSummary playHeadless(const GameOptions& options, std::ostream& progress);
// Plays in a desktop window until the player quits; false (with `error`) when no window opens.
bool playInWindow(const GameOptions& options, std::string& error);
void printSummary(const GameSummary& summary, std::ostream& out);

}  // namespace tf
