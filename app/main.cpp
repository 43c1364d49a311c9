// tidefire: the game's executable.
//   tidefire                          plays (headless autoplay where there is no picture backend)
//   tidefire --headless --autoplay    the main job: matches played by the autoplay player
//   tidefire run ...                  the scenario runner (tidefire run --help)
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/runner.h"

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
                 "       tidefire run ...\n";
    return 2;
  }
  options.progressInPlace = isatty(STDERR_FILENO);
  const tf::GameSummary summary = tf::playHeadless(options, std::cerr);
  tf::printSummary(summary, std::cout);
  return summary.quitCleanly && summary.audioError.empty() ? 0 : 1;
}
