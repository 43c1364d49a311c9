// tidefire: the game's executable.
//   tidefire run ...      the scenario runner (see tidefire run --help)
//   tidefire              plays: for now the demo scene headless
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "app/setup.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "run") {
    if (args.size() > 1 && (args[1] == "--help" || args[1] == "-h")) {
      std::cout << tf::scenarioUsage();
      return 0;
    }
    return tf::runScenario({args.begin() + 1, args.end()}, std::cout, std::cerr);
  }
  if (args.empty())
    return tf::runScenario({"--build", tf::defaultBuildList(), "--seconds", "5", "--watch", "time.clock"}, std::cout,
                           std::cerr);
  std::cerr << "usage: tidefire [run ...]\n" << tf::scenarioUsage();
  return 2;
}
