// Content that does not load and JSON from outside that does not fit: in every mode the game says
// which file and where in one line on stderr, plays nothing and exits with status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/app/game_run.h"
#include "tests/online/temp_folder.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

// The game as installed under a prefix of its own (bin/tidefire beside share/tidefire/content),
// so that each case can break a copy of the content.
struct Installed {
  Installed() {
    fs::create_directories(root.path() / "bin");
    fs::create_directories(content().parent_path());
    fs::copy_file(TIDEFIRE_EXECUTABLE, executable());
    fs::copy("content", content(), fs::copy_options::recursive);
  }
  fs::path executable() const { return root.path() / "bin/tidefire"; }
  fs::path content() const { return root.path() / "share/tidefire/content"; }

  GameRun run(const std::string& args) const { return runGame(executable().string() + " " + args, root.path()); }
  TempFolder root;
};

TEST(BrokenContent, EveryModeNamesTheFileInOneLineAndExitsWith2) {
  // ROOT is the prefix the case's game is installed under, CONTENT its content folder.
  const std::string data = "--data-dir ROOT/data";
  struct Case {
    const char* name;
    std::string args;
    std::function<void(const fs::path& content)> breakIt;
    std::string says;  // after "tidefire: " and the content folder
  } cases[] = {
      {"headless, a scene missing", "--headless --quick " + data,
       [](const fs::path& c) { fs::remove(c / "scenes/game.json"); }, "/scenes/game.json: cannot open the file"},
      {"window, a template missing", "--window " + data,
       [](const fs::path& c) { fs::remove(c / "templates/Bullet.json"); }, "no template named Bullet (template)"},
      {"headset, a scene missing", "--xr " + data, [](const fs::path& c) { fs::remove(c / "scenes/menu.json"); },
       "/scenes/menu.json: cannot open the file"},
      {"screenshot, the clips folder missing", "--screenshot ROOT/x.png " + data,
       [](const fs::path& c) { fs::remove_all(c / "clips"); }, "/clips: expected an asset folder"},
      {"headless, a number beyond a double in a material", "--headless " + data,
       [](const fs::path& c) {
         std::ofstream(c / "materials/Broken.json")
             << R"({"material": "Broken", "colors": {"_Color": [1, 1e400, 0, 1]}})";
       },
       "/materials/Broken.json: /colors/_Color/1: expected a number within a double's range, not 1e400"},
      {"window, an animation nested too deep", "--window " + data,
       [](const fs::path& c) {
         std::ofstream(c / "animations/Deep.json") << std::string(50000, '[') + std::string(50000, ']');
       },
       "/animations/Deep.json: /0/0/0"},
      {"runner, the build list's number", "run --frames 1 --build CONTENT/build.json " + data,
       [](const fs::path& c) { std::ofstream(c / "build.json") << R"({"scenes": [1e999]})"; },
       "/build.json: /scenes/0: expected a number within a double's range, not 1e999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installed game;
    c.breakIt(game.content());
    std::string args = c.args;
    for (const auto& [word, path] : {std::pair{"CONTENT", game.content()}, std::pair{"ROOT", game.root.path()}})
      for (size_t at; (at = args.find(word)) != std::string::npos;)
        args.replace(at, std::string(word).size(), path.string());
    const GameRun answer = game.run(args);
    EXPECT_EQ(answer.status, 2);
    EXPECT_EQ(answer.out, "");
    const std::string prefix =
        std::string(c.args.rfind("run", 0) == 0 ? "tidefire run: " : "tidefire: ") + game.content().string();
    EXPECT_EQ(answer.err.rfind(prefix, 0), 0u) << answer.err;
    EXPECT_NE(answer.err.find(c.says), std::string::npos) << answer.err;
    EXPECT_EQ(std::count(answer.err.begin(), answer.err.end(), '\n'), 1) << answer.err;
  }
}

}  // namespace
}  // namespace tf
