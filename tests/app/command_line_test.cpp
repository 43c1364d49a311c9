// The command line as a player types it: modes chosen by options or by the display, errors that
// name the option (and the nearest one for a slip), options that need another, and file options
// checked before the run.
#include "app/command_line.h"
#include "app/game_log.h"
#include "tests/testing/xvfb.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tf {
namespace {

// Rows fill these fields by position, so a new field belongs at the end, with a default. A row
// that expects an error can stop after it, as the remaining fields are not looked at then.
struct LineCase {
  std::vector<std::string> args;
  bool display;
  std::string error;  // a part of the expected error; empty: parses
  PlayMode mode = PlayMode::Window;
  std::string note = {};  // the expected mode note
  // 0 is what a window or headset run has without --matches; a headless run has 1.
  int matches = 0;
  bool headset = false;  // an OpenXR runtime with a headset is there
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of LineCase. A
// failing row is then shown as the command line it stands for.
void PrintTo(const LineCase& c, std::ostream* out) {
  *out << "tidefire";
  for (const std::string& a : c.args) *out << ' ' << a;
}

// Holds nothing itself; it ties the table of rows to the test body below.
class CommandLineCases : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineCases, ParseAsAPlayerExpects) {
  const LineCase& c = GetParam();
  CommandLine line;
  // Display and headset are handed over as functions, so each row can pretend to either without
  // the machine having one.
  const std::string error = parseCommandLine(
      c.args, [&] { return c.display; }, line, [&] { return c.headset; });
  if (!c.error.empty()) {
    EXPECT_NE(error.find(c.error), std::string::npos) << "error: " << error;
    // After an error only the message counts; what the parser had filled in by then is not
    // checked.
    return;
  }
  // Ends the row if parsing failed, because the fields below would mean nothing.
  ASSERT_EQ(error, "");
  EXPECT_EQ(line.mode, c.mode);
  EXPECT_EQ(line.modeNote, c.note);
  EXPECT_EQ(line.options.matches, c.matches);
}

const std::string kNoDisplay = "no display: playing headless with the autoplay player";

// Without a mode the order is headset, window, headless, and only the fall to headless leaves a
// note. --audio-out or --screenshot alone also means headless, but as something asked for. --xr is
// accepted here even with no headset: its absence is found when the run starts. A shortened name
// such as --match is an error with a suggestion, not an abbreviation. Rows are named by their
// index, so one inserted in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineCases,
    ::testing::Values(
        // Without a mode: the window where there is a display, headless (saying so) where not.
        LineCase{{}, true, "", PlayMode::Window, "", 0}, LineCase{{}, false, "", PlayMode::Headless, kNoDisplay, 1},
        // A headset comes first wherever a runtime has one; --xr asks for it.
        LineCase{{}, true, "", PlayMode::Headset, "", 0, true},
        LineCase{{"--quick"}, false, "", PlayMode::Headset, "", 0, true},
        LineCase{{"--xr"}, false, "", PlayMode::Headset, "", 0},
        LineCase{{"--window"}, true, "", PlayMode::Window, "", 0, true},
        LineCase{{"--xr", "--headless"}, true, "cannot be combined"},
        LineCase{{"--data-dir", "/tmp/x"}, true, "", PlayMode::Window, "", 0},
        LineCase{{"--data-dir", "/tmp/x", "--quick"}, false, "", PlayMode::Headless, kNoDisplay, 1},
        LineCase{{"--matches", "3", "--quick", "--seed", "9"}, true, "", PlayMode::Window, "", 3},
        LineCase{{"--matches=4"}, true, "", PlayMode::Window, "", 4},
        // Asked for: no note, whatever the display.
        LineCase{{"--headless"}, true, "", PlayMode::Headless, "", 1},
        LineCase{{"--headless", "--autoplay", "--matches", "2"}, true, "", PlayMode::Headless, "", 2},
        LineCase{{"--window"}, false, "", PlayMode::Window, "", 0},
        LineCase{{"--audio-out", "mix.wav"}, true, "", PlayMode::Headless, "", 1},
        LineCase{{"--screenshot", "a.png", "--at", "5", "--size", "640x360"}, true, "", PlayMode::Headless, "", 1},
        // Contradictions and slips.
        LineCase{{"--window", "--headless"}, true, "--headless cannot be combined with --window"},
        LineCase{{"--screenshot", "a.png", "--window"}, true, "--window cannot be combined with --screenshot"},
        LineCase{{"--match", "3"}, true, "unknown option --match (did you mean --matches?)"},
        LineCase{{"--mathces", "3"}, true, "unknown option --mathces (did you mean --matches?)"},
        LineCase{{"--qiuck"}, true, "(did you mean --quick?)"},
        LineCase{{"--xyzzy-plugh"}, true, "unknown option --xyzzy-plugh; see tidefire --help"},
        LineCase{{"play"}, true, "unexpected argument play"},
        LineCase{{"--at", "5"}, true, "--at needs --screenshot FILE.png"},
        LineCase{{"--size", "640x360"}, true, "--size needs --screenshot FILE.png"},
        LineCase{{"--matches", "0"}, true, "--matches expects a whole number from 1 to 1000"},
        LineCase{{"--matches", "two"}, true, "--matches expects a whole number from 1 to 1000"},
        LineCase{{"--seed", "-1"}, true, "--seed expects a whole number"},
        LineCase{{"--matches"}, true, "--matches expects N"}, LineCase{{"--quick=yes"}, true, "--quick takes no value"},
        LineCase{{"--screenshot", "a.png", "--at", "soon"}, true, "--at expects seconds of game time"},
        LineCase{{"--screenshot", "a.png", "--size", "8x8"}, true, "--size expects WxH"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::to_string(info.index); });

TEST(CommandLine, HelpAndVersionStopBeforeAnythingElse) {
  // The last line holds --at without --screenshot, an error by itself, and must still give the
  // help.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-h"}, {"--help"}, {"--at", "3", "--help"}}) {
    CommandLine line;
    EXPECT_EQ(parseCommandLine(
                  args, [] { return true; }, line),
              "");
    EXPECT_TRUE(line.help);
  }
  CommandLine line;
  EXPECT_EQ(parseCommandLine(
                {"--version"}, [] { return true; }, line),
            "");
  EXPECT_TRUE(line.version);
  // rfind with position 0 looks only at the start of the text, which makes this a check of the
  // prefix.
  EXPECT_EQ(versionText().rfind("tidefire ", 0), 0u) << versionText();
  EXPECT_NE(versionText().find("(build "), std::string::npos) << versionText();
}

TEST(CommandLine, UsageDescribesEveryOptionAndCommand) {
  const std::string usage = commandLineUsage();
  // The two leading spaces are part of the search, so a name mentioned within a description does
  // not pass for its own line.
  for (const char* line : {"  -h, --help", "  --matches N", "  --screenshot FILE.png", "  --verbose", "  run "}) {
    const size_t at = usage.find(line);
    ASSERT_NE(at, std::string::npos) << line << " in\n" << usage;
    // Cuts from the name to the end of its line. The 10 characters demanded beyond the name cannot
    // be met by an option listed without words of its own.
    const std::string rest = usage.substr(at, usage.find('\n', at) - at);
    EXPECT_GT(rest.size(), std::string(line).size() + 10) << "a line of description: " << rest;
  }
}

TEST(CommandLine, TheDisplayIsAskedOnlyWithoutAMode) {
  int asked = 0;
  CommandLine line;
  parseCommandLine(
      {"--headless"}, [&] { return ++asked, true; }, line);
  EXPECT_EQ(asked, 0);
}

TEST(CommandLine, FileOptionsAreCheckedBeforeTheRun) {
  namespace fs = std::filesystem;
  // The process id keeps runs at the same time apart, and a folder left behind under the same id
  // is cleared before use.
  const fs::path dir = fs::temp_directory_path() / ("tidefire-command-line-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // A folder with a picture's ending, so that the check of the ending passes and the one for
  // folders is reached.
  fs::create_directories(dir / "folder.png");
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // used.
  std::ofstream(dir / "file") << "not a folder";
  const std::string d = dir.string();
  struct FileCase {
    GameOptions options;
    std::string error;  // a part of the expected error; empty: accepted
  };
  // This and the two helpers below set one option each and leave the rest at their defaults, so a
  // row exercises one check.
  auto screenshot = [](std::string path) {
    GameOptions o;
    o.screenshot = std::move(path);
    return o;
  };
  auto audio = [](std::string path) {
    GameOptions o;
    o.audioOut = std::move(path);
    return o;
  };
  auto data = [](std::string path) {
    GameOptions o;
    o.dataDir = std::move(path);
    return o;
  };
  // The ending is compared without regard to case, as .WAV is accepted. A missing folder is
  // treated in two ways: for a picture or a sound it is an error, while a data folder is created,
  // here with two levels missing.
  const FileCase cases[] = {
      {screenshot(d + "/menu.png"), ""},
      {screenshot(d + "/menu.jpg"), "the picture is written as PNG"},
      {screenshot(d + "/missing/menu.png"), "there is no folder " + d + "/missing"},
      {screenshot(d + "/folder.png"), "is a folder, not a file"},
      {audio(d + "/mix.wav"), ""},
      {audio(d + "/mix.WAV"), ""},
      {audio(d + "/mix.ogg"), ""},
      {audio(d + "/mix.flac"), ""},
      {audio(d + "/mix.mp3"), "--audio-out " + d + "/mix.mp3: the sound is written as .wav, .ogg or .flac"},
      {audio(d + "/mix"), "the sound is written as .wav, .ogg or .flac"},
      {audio(d + "/missing/mix.wav"), "there is no folder"},
      {data(d + "/file"), "--data-dir " + d + "/file: is a file, not a folder"},
      {data(d + "/new/data"), ""},
  };
  for (const FileCase& c : cases) {
    const std::string error = checkFileOptions(c.options);
    if (c.error.empty())
      EXPECT_EQ(error, "");
    else
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  // The check itself has made the folder, as no game ran here. Output files that were accepted
  // must not exist yet.
  EXPECT_TRUE(fs::is_directory(dir / "new/data")) << "a data folder that is not there yet is made";
  EXPECT_FALSE(fs::exists(dir / "menu.png")) << "checking writes nothing";
  // Reached even after a failed row, because the checks above are all of the kind that carries on.
  fs::remove_all(dir);
}

// One letter too many or one missing still finds its word. "--fullscreen" shares letters with
// "--screenshot" but is too far off, as is "-q" from "--quick"; both give an empty string, on
// which no suggestion can be based.
TEST(CommandLine, NearestWordTakesSlipsNotOtherWords) {
  const std::vector<std::string> known = {"--matches", "--quick", "--seed", "--screenshot"};
  EXPECT_EQ(nearestWord("--seeed", known), "--seed");
  EXPECT_EQ(nearestWord("--screnshot", known), "--screenshot");
  EXPECT_EQ(nearestWord("--fullscreen", known), "");
  EXPECT_EQ(nearestWord("-q", known), "");
}

TEST(CommandLine, TheExecutableAnswersOnTheRightStreamWithTheRightStatus) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tidefire-executable-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "file") << "not a folder";
  const std::string d = dir.string();
  // 0 stands for an answer given, 2 for a command line that is refused, and 1 for a run that could
  // not start. Because an empty part demands an empty stream, each row also checks that nothing
  // went to the wrong one.
  struct Case {
    std::string args;
    int status;
    std::string out, err;  // a part of each; empty: the stream stays empty
  } cases[] = {
      {"--help", 0, "usage: tidefire [OPTIONS]", ""},
      {"-h", 0, "  --matches N ", ""},
      {"--version", 0, "tidefire ", ""},
      {"run --help", 0, "tidefire run", ""},
      {"--match 3", 2, "", "tidefire: unknown option --match (did you mean --matches?)"},
      {"--at 3", 2, "", "tidefire: --at needs --screenshot FILE.png"},
      {"--screenshot " + d + "/menu.jpg", 2, "", "the picture is written as PNG"},
      // Checked before the run: no match is played, no summary printed.
      {"--headless --quick --audio-out " + d + "/missing/mix.wav", 2, "", "there is no folder"},
      {"--headless --quick --data-dir " + d + "/file", 2, "", "is a file, not a folder"},
      // No OpenXR runtime: --xr says so in one line and plays nothing.
      {"--xr --data-dir " + d, 1, "", "tidefire: no OpenXR runtime"},
  };
  // Points the OpenXR loader at a file that is not there, so the --xr row behaves alike on
  // machines with and without a runtime. The games started below inherit it.
  setenv("XR_RUNTIME_JSON", (d + "/no-runtime.json").c_str(), 1);
  for (const Case& c : cases) {
    // The shell sends both streams to files, which each case overwrites.
    const std::string command = std::string(TIDEFIRE_EXECUTABLE) + " " + c.args + " >" + d + "/out 2>" + d + "/err";
    const int raw = std::system(command.c_str());
    // The exit status can be read only from a process that ended by itself.
    ASSERT_TRUE(WIFEXITED(raw)) << c.args;
    EXPECT_EQ(WEXITSTATUS(raw), c.status) << c.args;
    auto read = [](const fs::path& path) {
      std::ostringstream text;
      text << std::ifstream(path).rdbuf();
      return text.str();
    };
    // Treats both streams by one rule: nothing expected means nothing written, otherwise the part
    // must occur somewhere.
    for (const auto& [expected, got] : {std::pair{c.out, read(dir / "out")}, std::pair{c.err, read(dir / "err")}}) {
      if (expected.empty())
        EXPECT_EQ(got, "") << c.args;
      else
        EXPECT_NE(got.find(expected), std::string::npos) << c.args << ":\n" << got;
    }
  }
  // The variable belongs to the whole test process and would otherwise reach the tests that
  // follow.
  unsetenv("XR_RUNTIME_JSON");
  fs::remove_all(dir);
}

// Where there is no display, the game says so in one line and plays headless: the window
// system's probe for one prints nothing of its own (Wayland's complaint about XDG_RUNTIME_DIR).
TEST(CommandLine, WithoutADisplayOneLineOfOursSaysSo) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tidefire-no-display-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Takes away the variables through which an X or Wayland display is found, and rules out a
  // headset as well, so that choosing a mode has only headless left. No mode is given, since
  // --headless would leave out the line looked for.
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR XR_RUNTIME_JSON=" + dir.string() +
                              "/no-runtime.json " + TIDEFIRE_EXECUTABLE + " --quick --data-dir " + dir.string() +
                              "/data >" + dir.string() + "/out 2>" + dir.string() + "/err";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  std::ifstream err(dir / "err");
  std::string first;
  // The first line must match as a whole, so a library's message printed ahead of it fails the
  // test.
  std::getline(err, first);
  EXPECT_EQ(first, "tidefire: no display: playing headless with the autoplay player");
  // Goes on from the second line; a run without progress lines passes too.
  for (std::string line; std::getline(err, line);) EXPECT_EQ(line.rfind("match ", 0), 0u) << "only progress: " << line;
  fs::remove_all(dir);
}

// The window game as a player starts it from a terminal: nothing of the sound libraries' own
// reaches it (on a machine without a sound card, one line of ours says so), and closing the game
// prints the summary.
TEST(CommandLine, TheWindowGameKeepsTheTerminalForItsOwnLines) {
  namespace fs = std::filesystem;
  testing::Xvfb server;
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb to open a window on";
  const fs::path dir = fs::temp_directory_path() / ("tidefire-window-run-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Forked and not run through the shell, because the parent needs the process id to end the game
  // while it plays.
  const pid_t game = fork();
  if (game == 0) {
    // Set in the child alone, so the tests that follow keep their own display setting.
    setenv("DISPLAY", server.display().c_str(), 1);
    // Both streams are turned to files before the program is replaced, and the game inherits them.
    freopen((dir / "out").c_str(), "w", stdout);
    freopen((dir / "err").c_str(), "w", stderr);
    execl(TIDEFIRE_EXECUTABLE, "tidefire", "--quick", "--data-dir", (dir / "data").c_str(),
          static_cast<char*>(nullptr));
    // Reached only if execl failed. _exit skips the exit handlers and buffered output copied from
    // the test process, and the parent sees 127 in place of 0.
    _exit(127);
  }
  ASSERT_GT(game, 0);
  // Gives an empty string for a file that does not exist yet, which the wait below relies on until
  // the log is there.
  auto read = [](const fs::path& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
  };
  // Frames are running once the leaderboard has answered (a loaded machine may take a while).
  bool running = false;
  // Looks every 50 ms and up to 1200 times, so it waits about a minute before giving up, and goes
  // on as soon as the word appears.
  for (int i = 0; i < 1200 && !running; ++i) {
    running = read(dir / "data" / GameLog::kFileName).find("Leaderboards") != std::string::npos;
    if (!running) usleep(50'000);
  }
  // Does not return on failure, so the game is still ended and waited for below.
  EXPECT_TRUE(running) << read(dir / "err");
  // The game has to turn this signal into an ordinary end: dying from it would fail the check
  // after the wait.
  kill(game, SIGTERM);  // the window's close
  int status = 0;
  // Blocks until the game is gone, so the output files are complete when they are read below.
  waitpid(game, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << read(dir / "err");
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The data folder is new, so the best score starts at 0, and a match broken off this early
  // leaves it there.
  EXPECT_NE(read(dir / "out").find("best score: 0 before, 0 after"), std::string::npos) << read(dir / "out");
  std::istringstream err(read(dir / "err"));
  // An empty stream passes; otherwise each line must carry the game's own prefix, which a
  // library's message would lack.
  for (std::string line; std::getline(err, line);) EXPECT_EQ(line.rfind("tidefire: ", 0), 0u) << line;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tf
