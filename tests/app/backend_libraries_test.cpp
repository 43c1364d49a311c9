// The executable maps the window's, the sound card's, the headset's and the score server's
// libraries only for the runs that use them (app/backend_modules.h): a headless run starts
// without them. What the dynamic loader loaded is read from its own report (LD_DEBUG=files).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "engine/settings/settings.h"
#include "engine/settings/settings_file.h"
#include "tests/app/game_run.h"
#include "tests/online/temp_folder.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

// The file names of every object the loader mapped, as its report names them.
std::set<std::string> loadedLibraries(const std::string& report) {
  static const std::regex mapped(R"(file=(\S+) \[\d+\];  generating link map)");
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(report.begin(), report.end(), mapped); it != std::sregex_iterator(); ++it)
    names.insert(fs::path((*it)[1].str()).filename().string());
  return names;
}

// Each backend, by its own library and the outside libraries that only it brings.
struct Backend {
  const char* name;
  std::vector<const char*> libraries;  // parts of file names
};
const Backend kBackends[] = {
    {"window",
     {"tidefire-window.so", "libSDL2", "libX11", "libwayland", "libEGL", "libepoxy", "libfreetype", "libpulse"}},
    {"sound", {"tidefire-sound.so", "libopenal"}},
    {"headset", {"tidefire-headset.so", "libopenxr_loader", "libjsoncpp"}},
    {"online", {"tidefire-online.so", "libssl", "libcrypto", "libcpp-httplib"}},
};

TEST(BackendLibraries, EachRunMapsOnlyTheBackendsItUses) {
  TempFolder dir;
  const std::string d = dir.path().string();
  // A player's settings file names keys; those of the defaults are read without SDL.
  fs::create_directories(dir.path() / "keys");
  ASSERT_EQ(writeSettingsFile((dir.path() / "keys" / Settings::kFileName).string(), PlayerSettings{}), "");
  struct Case {
    std::string args;
    std::set<std::string> backends;  // by name
  } cases[] = {
      {"--version", {}},
      {"types", {}},
      {"--headless --quick --data-dir " + d + "/data", {}},
      {"--headless --quick --data-dir " + d + "/keys", {}},
      {"--headless --quick --data-dir " + d + "/data --screenshot " + d + "/menu.png --at 0.5", {"window"}},
      {"--headless --quick --data-dir " + d + "/data --screenshot " + d + "/menu.png --at 0.5 --audio-out " + d +
           "/mix.wav",
       {"window", "sound"}},
      // A score server that is not there: the run goes on with the local leaderboard.
      {"--headless --quick --data-dir " + d + "/data --board http://127.0.0.1:1", {"online"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const GameRun run = runGame(std::string("LD_DEBUG=files ") + TIDEFIRE_EXECUTABLE + " " + c.args, dir.path());
    EXPECT_EQ(run.status, 0) << run.err.substr(run.err.size() > 2000 ? run.err.size() - 2000 : 0);
    const std::set<std::string> loaded = loadedLibraries(run.err);
    ASSERT_FALSE(loaded.empty()) << "no report from the loader";
    for (const Backend& backend : kBackends) {
      for (const char* part : backend.libraries) {
        const bool mapped = std::any_of(loaded.begin(), loaded.end(),
                                        [&](const std::string& file) { return file.find(part) != std::string::npos; });
        // A backend's own library is there exactly when it is used; what it brings, never without it.
        if (part == backend.libraries.front() || !c.backends.count(backend.name)) {
          EXPECT_EQ(mapped, c.backends.count(backend.name) == 1) << backend.name << ": " << part;
        }
      }
    }
  }
}

// A backend library that does not load (here a broken file beside a copy of the executable) ends
// the run with one line of ours naming it, and status 1.
TEST(BackendLibraries, OneThatDoesNotLoadEndsTheRunInOneLine) {
  TempFolder dir;
  const fs::path game = dir.path() / "tidefire";
  fs::copy_file(TIDEFIRE_EXECUTABLE, game);
  std::ofstream(dir.path() / "tidefire-window.so") << "not a library";
  const GameRun run = runGame(game.string() + " --screenshot " + (dir.path() / "menu.png").string() + " --data-dir " +
                                  (dir.path() / "data").string(),
                              dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("tidefire: the game's library tidefire-window.so does not load (", 0), 0u) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_FALSE(fs::exists(dir.path() / "menu.png"));
}

}  // namespace
}  // namespace tf
