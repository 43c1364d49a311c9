// tidefire: the game's executable.
//   tidefire                          plays: in a window where there is a display, else headless autoplay
//   tidefire --window                 in a desktop window
//   tidefire --screenshot FILE.png    a picture of the autoplay run
//   tidefire --headless --autoplay    the main job: matches played by the autoplay player
//   tidefire run ...                  the scenario runner (tidefire run --help)
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/runner.h"
#include "engine/render_gl/game_window.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "run") {
    if (args.size() > 1 && (args[1] == "--help" || args[1] == "-h")) {
      std::cout << tf::scenarioUsage();
      return 0;
    }
    return tf::runScenario({args.begin() + 1, args.end()}, std::cout, std::cerr);
  }
  tf::GameOptions options;
  std::string error;
  if (!tf::parseGameOptions(args, options, error)) {
    std::cerr << "tidefire: " << error << "\n"
              << "usage: tidefire [--headless --autoplay] [--matches N] [--quick] [--seed N] [--data-dir DIR]\n"
                 "                [--user-name NAME] [--audio-out FILE.wav]\n"
                 "       tidefire --window [--data-dir DIR] [--user-name NAME]\n"
                 "       tidefire --screenshot FILE.png [--at SECONDS] [--size WxH] [--quick] [--seed N]\n"
                 "       tidefire run ...\n";
    return 2;
  }
  // Bare `tidefire` opens a window where there is a display; elsewhere the autoplay plays headless.
  const bool headless = std::find(args.begin(), args.end(), "--headless") != args.end();
  if (options.window || (args.empty() && tf::GameWindow::displayAvailable())) {
    if (headless) {
      std::cerr << "tidefire: --window and --headless exclude each other\n";
      return 2;
    }
    if (tf::playInWindow(options, error)) return 0;
    std::cerr << "tidefire: " << error << '\n';
    if (options.window) return 1;
  }
  options.progressInPlace = isatty(STDERR_FILENO);
  const tf::GameSummary summary = tf::playHeadless(options, std::cerr);
  tf::printSummary(summary, std::cout);
  if (!options.screenshot.empty()) {
    if (!summary.screenshotError.empty()) return 1;
    std::cout << "wrote " << options.screenshot << '\n';
  }
  return summary.quitCleanly && summary.audioError.empty() ? 0 : 1;
}
