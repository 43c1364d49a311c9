// tidefire: the game's executable (tidefire --help lists what it does).
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/backend_modules.h"
#include "app/command_line.h"
#include "app/game.h"
#include "app/headset_game.h"
#include "engine/core/data_error.h"

namespace {

// The window's and the headset's libraries load only when a run uses them, or when the command
// line leaves the choice to what is there.
bool displayAvailable() { return tf::windowModule().displayAvailable(); }
bool headsetAvailable() { return tf::headsetModule().headsetAvailable(); }

// The game as the command line asks; throws DataError and ModuleError.
int play(const std::vector<std::string>& args) {
  tf::CommandLine line;
  std::string error = tf::parseCommandLine(args, displayAvailable, line, headsetAvailable);
  if (error.empty() && line.help) return std::cout << tf::commandLineUsage(), 0;
  if (error.empty() && line.version) return std::cout << tf::versionText() << '\n', 0;
  if (error.empty()) error = tf::checkFileOptions(line.options);
  if (!error.empty()) {
    std::cerr << "tidefire: " << error << '\n';
    return 2;
  }
  if (!line.modeNote.empty()) std::cerr << "tidefire: " << line.modeNote << '\n';

  tf::GameOptions& options = line.options;
  tf::GameSummary summary;
  if (line.mode == tf::PlayMode::Headset) {
    summary = tf::headsetModule().playInHeadset(options, std::cerr, {});
    // Chosen rather than asked for: a headset that does not start leaves the window or headless.
    if (!summary.startError.empty() && line.modeAskedBy.empty()) {
      std::cerr << "tidefire: " << summary.startError << "; playing without the headset\n";
      line.mode = displayAvailable() ? tf::PlayMode::Window : tf::PlayMode::Headless;
      if (line.mode == tf::PlayMode::Headless && options.matches == 0)
        options.matches = 1;  // headless plays one unless told
      summary = {};
    }
  }
  if (line.mode == tf::PlayMode::Window) {
    summary = tf::windowModule().playInWindow(options, std::cerr);
  } else if (line.mode == tf::PlayMode::Headless) {
    options.progressInPlace = isatty(STDERR_FILENO);
    summary = tf::playHeadless(options, std::cerr);
  }
  if (!summary.startError.empty()) {
    std::cerr << "tidefire: " << summary.startError << '\n';
    return 1;
  }
  tf::printSummary(summary, std::cout);
  if (!options.screenshot.empty() && summary.screenshotError.empty())
    std::cout << "wrote " << options.screenshot << '\n';
  return tf::runSucceeded(summary) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A score server that hangs up while the game writes to it (TLS writes raise SIGPIPE) is a
  // failed request, not the end of the game.
  signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty())
    for (const tf::Command& command : tf::commands())
      if (args[0] == command.name) return command.run({args.begin() + 1, args.end()});
  try {
    return play(args);
  } catch (const tf::DataError& e) {  // the game's content does not load
    std::cerr << "tidefire: " << e.what() << '\n';
    return 2;
  } catch (const tf::ModuleError& e) {  // a library of the game's own is missing or broken
    std::cerr << "tidefire: " << e.what() << '\n';
    return 1;
  }
}
