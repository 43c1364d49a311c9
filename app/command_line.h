#pragma once
// The game's command line. One table of options (command_line.cpp) gives the parser, the
// `--help` text and the "did you mean" hint; an option is one row there.
//
//   tidefire [OPTIONS]          plays: in the headset, else in a window, else headless
//   tidefire COMMAND ...        a command of its own (`tidefire run` is the scenario runner)
//
// Errors are one line for stderr; the executable exits 2 on them.
#include <functional>
#include <string>
#include <vector>

#include "app/game.h"

namespace tf {

// How the game is played. Each is asked for by its options; without one the game plays in the
// headset where an OpenXR runtime has one, else in a window where there is a display, else headless.
enum class PlayMode { Window, Headless, Headset };

struct CommandLine {
  GameOptions options;
  PlayMode mode = PlayMode::Window;
  std::string modeAskedBy;  // the option that asked for `mode` ("--headless"); empty: chosen by the display
  bool help = false;        // print commandLineUsage() and stop
  bool version = false;     // print versionText() and stop
  // One line for the player when the mode was chosen for them rather than asked for, such as
  // "no display: playing headless".
  std::string modeNote;
};

// Parses the arguments after the program name. `headsetAvailable` and `displayAvailable` are
// asked only when no option names a mode. Returns "" or the error, naming the option.
std::string parseCommandLine(
    const std::vector<std::string>& args, const std::function<bool()>& displayAvailable, CommandLine& out,
    const std::function<bool()>& headsetAvailable = [] { return false; });

// Checks every file option before the run starts: --screenshot and --audio-out name a file of a
// format we write in a folder we can write to, --data-dir is a folder or can be made one.
// Returns "" or the first error, naming the option and the file.
std::string checkFileOptions(const GameOptions& options);

// A subcommand: `tidefire NAME ARGS...`, given the arguments after its name; returns the exit code.
struct Command {
  const char* name;
  const char* help;  // one line for the usage text
  int (*run)(const std::vector<std::string>& args);
};
const std::vector<Command>& commands();

std::string commandLineUsage();  // the --help text: a line per option and per command
std::string versionText();       // "tidefire 0.3.0 (build 1a2b3c4)"

// The nearest of `known` to `word` where it is close enough to be a slip of the fingers, else "".
std::string nearestWord(const std::string& word, const std::vector<std::string>& known);

}  // namespace tf
