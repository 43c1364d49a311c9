#pragma once
// The game's executable run through the shell, as from a terminal: its exit status and all it
// wrote to stdout and stderr.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tf {

struct GameRun {
  int status;  // the exit status; -1 when a signal ended it
  std::string out, err;
};

// Runs `command` (the executable and its arguments, variables before it if need be), its stdout
// and stderr written to the files "out" and "err" in `dir`.
inline GameRun runGame(const std::string& command, const std::filesystem::path& dir) {
  const auto readAll = [](const std::filesystem::path& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
  };
  const std::string redirected = command + " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
  const int raw = std::system(redirected.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readAll(dir / "out"), readAll(dir / "err")};
}

}  // namespace tf
