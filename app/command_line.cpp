/*
 * Turns the program's arguments into a CommandLine and checks the files they name before a run.
 * parseCommandLine() looks each argument up in the table of options(), whose rows write straight
 * into the CommandLine, then checks which options need another one and picks a play mode where
 * none was asked for. Errors travel back as text, with an empty string for success, and the first
 * one ends the work. checkFileOptions() is a separate step on the filled options: it looks at the
 * disk and may create the data folder. The help text and the spelling hints read the same table as
 * the parser.
 */
#include "app/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <set>

#include "app/build_id.h"
#include "app/replay_command.h"
#include "app/runner.h"
#include "app/types_command.h"

namespace tf {

namespace {

// A row whose `value` is set makes the parser take a value for it; a flag's apply() is handed an
// empty string. The parser puts the option's name and a space before the text that apply()
// returns, so that text is worded as the rest of a sentence, as in "--matches expects a whole
// number from 1 to 1000".
struct Option {
  const char* name;       // "--matches"
  const char* shortName;  // "-h", or nullptr
  const char* value;      // the value's name in the usage ("N"), nullptr for a flag
  const char* help;       // one line
  // Takes the option (and its value); returns "" or what is wrong with the value.
  std::string (*apply)(CommandLine& line, const std::string& value);
};

// A mode asked for twice in different ways is a contradiction, named by the options that asked.
std::string askMode(CommandLine& line, PlayMode mode, const char* option) {
  // Options that agree on the mode go together: --headless with --audio-out is fine, and
  // modeAskedBy keeps the first of them. After --window, --headless returns "cannot be combined
  // with --window" and the mode stays as it was.
  if (!line.modeAskedBy.empty() && line.mode != mode) return std::string("cannot be combined with ") + line.modeAskedBy;
  if (line.modeAskedBy.empty()) line.modeAskedBy = option;
  line.mode = mode;
  return {};
}

// True only when the whole text is one number that fits T. from_chars skips no blanks and takes no
// plus sign, and the check of `end` refuses leftovers: "12x" stops at the x and fails, though
// `out` then already holds 12.
template <class T>
bool parseNumber(const std::string& text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// The table is built at the first call and then stays put, so the pointers that findOption() hands
// out remain good. Its order is the order of the help text, and it also settles ties between
// equally near spelling hints.
const std::vector<Option>& options() {
  static const std::vector<Option> table = {
      {"--help", "-h", nullptr, "print this help and exit",
       [](CommandLine& l, const std::string&) { return l.help = true, std::string(); }},
      {"--version", nullptr, nullptr, "print the version and build id and exit",
       [](CommandLine& l, const std::string&) { return l.version = true, std::string(); }},
      {"--window", nullptr, nullptr, "play in a desktop window (the default where there is a display)",
       [](CommandLine& l, const std::string&) { return askMode(l, PlayMode::Window, "--window"); }},
      {"--xr", nullptr, nullptr, "play in the headset through OpenXR (the default where a runtime has one)",
       [](CommandLine& l, const std::string&) { return askMode(l, PlayMode::Headset, "--xr"); }},
      {"--headless", nullptr, nullptr, "no window: the autoplay player plays the matches",
       [](CommandLine& l, const std::string&) { return askMode(l, PlayMode::Headless, "--headless"); }},
      {"--autoplay", nullptr, nullptr, "the same as --headless",
       [](CommandLine& l, const std::string&) { return askMode(l, PlayMode::Headless, "--autoplay"); }},
      {"--matches", nullptr, "N", "end after N matches (1 to 1000); headless plays 1 unless told",
       [](CommandLine& l, const std::string& v) {
         // Parsed into a local first, so a number out of range never reaches the options. 0 is
         // refused here because in GameOptions it means playing until the player quits.
         int n = 0;
         if (!parseNumber(v, n) || n < 1 || n > 1000) return std::string("expects a whole number from 1 to 1000");
         l.options.matches = n;
         return std::string();
       }},
      {"--quick", nullptr, nullptr, "short matches: 20 s of energy, about a minute with the kills' top-ups",
       [](CommandLine& l, const std::string&) { return l.options.quick = true, std::string(); }},
      {"--seed", nullptr, "N", "the seed of the game's random draws (default 1)",
       [](CommandLine& l, const std::string& v) {
         // The seed is an unsigned 64-bit number, so "-1" and anything above the type's largest
         // value are refused rather than wrapped round.
         return parseNumber(v, l.options.seed) ? std::string() : std::string("expects a whole number");
       }},
      {"--data-dir", nullptr, "DIR", "keep the profile, leaderboard, settings and log in DIR",
       [](CommandLine& l, const std::string& v) { return l.options.dataDir = v, std::string(); }},
      {"--user-name", nullptr, "NAME", "the local player's name on the leaderboard (default: the login name)",
       [](CommandLine& l, const std::string& v) { return l.options.userName = v, std::string(); }},
      {"--audio-out", nullptr, "FILE", "write the headless run's sound to FILE (.wav, .ogg or .flac); plays headless",
       [](CommandLine& l, const std::string& v) {
         // The file name is stored before the mode is settled; if --window or --xr came earlier,
         // the error from askMode() still ends the parse.
         l.options.audioOut = v;
         return askMode(l, PlayMode::Headless, "--audio-out");
       }},
      {"--screenshot", nullptr, "FILE.png", "draw the headless run offscreen and write the picture at --at",
       [](CommandLine& l, const std::string& v) {
         l.options.screenshot = v;
         return askMode(l, PlayMode::Headless, "--screenshot");
       }},
      {"--at", nullptr, "SECONDS", "the game time of the --screenshot picture (default 30)",
       [](CommandLine& l, const std::string& v) {
         double at = 0;
         // Written as a negated comparison so that "nan", which from_chars reads as a number, is
         // refused too: no comparison with it is true. 0 is allowed.
         if (!parseNumber(v, at) || !(at >= 0)) return std::string("expects seconds of game time");
         l.options.screenshotAt = at;
         return std::string();
       }},
      {"--size", nullptr, "WxH", "the size of the --screenshot picture (default 1280x720)",
       [](CommandLine& l, const std::string& v) {
         // Splits at the first x: "1280x720" gives 1280 and 720. A second x, as in "1280x720x2",
         // stays in the height's text and makes it fail, as does an empty side. The missing x is
         // tested first, so the substr() calls run only on a real position. Each side must be from
         // 16 to 8192 pixels.
         const size_t x = v.find('x');
         int w = 0, h = 0;
         if (x == std::string::npos || !parseNumber(v.substr(0, x), w) || !parseNumber(v.substr(x + 1), h) || w < 16 ||
             h < 16 || w > 8192 || h > 8192)
           return std::string("expects WxH, such as 1280x720");
         l.options.screenshotWidth = w;
         l.options.screenshotHeight = h;
         return std::string();
       }},
      {"--record", nullptr, "FILE", "record the run's replay in FILE (tidefire replay FILE plays it again)",
       [](CommandLine& l, const std::string& v) { return l.options.recordFile = v, std::string(); }},
      {"--board", nullptr, "URL",
       "post scores to and read the leaderboard from the score server at URL (http:// or https://)",
       [](CommandLine& l, const std::string& v) {
         // rfind() with position 0 can match only at the start, which makes it a prefix test. It
         // is case-sensitive and looks at nothing behind the scheme.
         if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0)
           return std::string("expects the score server's address, such as http://127.0.0.1:8080");
         l.options.boardUrl = v;
         return std::string();
       }},
      {"--verbose", nullptr, nullptr,
       "the game's developer log on stderr (else it goes to tidefire.log in the data folder)",
       [](CommandLine& l, const std::string&) { return l.options.verbose = true, std::string(); }},
  };
  return table;
}

// Options that only mean something together with another.
struct Needs {
  // `option` must be spelled as the long name in the options() table, since it is looked up among
  // the names the parser collected. `needed` is only text for the error.
  const char* option;
  const char* needed;
  bool (*present)(const GameOptions&);
};
const Needs kNeeds[] = {
    {"--at", "--screenshot FILE.png", [](const GameOptions& o) { return !o.screenshot.empty(); }},
    {"--size", "--screenshot FILE.png", [](const GameOptions& o) { return !o.screenshot.empty(); }},
};

// Matches whole names, long or short, and returns nullptr for an unknown one; a shortened name
// such as --match is not accepted, only hinted at.
const Option* findOption(const std::string& name) {
  for (const Option& o : options())
    if (name == o.name || (o.shortName && name == o.shortName)) return &o;
  return nullptr;
}

// For --sede this gives "unknown option --sede (did you mean --seed?); see tidefire --help"; the
// part in brackets is left out when nothing is near.
std::string unknown(const std::string& what, const std::string& word, const std::vector<std::string>& known) {
  const std::string near = nearestWord(word, known);
  return "unknown " + what + " " + word + (near.empty() ? "" : " (did you mean " + near + "?)") +
         "; see tidefire --help";
}

// "shots/Menu.PNG" gives ".png", and a name without an ending gives "". The letters pass as
// unsigned char because tolower() is undefined for negative values, which a plain char can hold.
std::string lowerEnding(const std::string& path) {
  std::string ending = std::filesystem::path(path).extension().string();
  std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return std::tolower(c); });
  return ending;
}

// "" when a file can be made at `path`: it is no folder, and its folder is there and writable.
std::string checkWritableFile(const char* option, const std::string& path) {
  namespace fs = std::filesystem;
  // With an error_code the filesystem calls report trouble as false instead of throwing, so a path
  // that cannot be examined ends in one of the messages below.
  std::error_code ec;
  if (fs::is_directory(path, ec)) return std::string(option) + " " + path + ": is a folder, not a file";
  // A bare name such as "mix.wav" has an empty parent path, which stands for the current folder.
  const fs::path folder = fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
  if (!fs::is_directory(folder, ec))
    return std::string(option) + " " + path + ": there is no folder " + folder.string();
  if (access(folder.c_str(), W_OK) != 0)
    return std::string(option) + " " + path + ": cannot write in " + folder.string();
  return {};
}

// Help counts only as the first argument and goes to stdout with exit code 0; everything else is
// passed on to runScenario(), whose result becomes the exit code.
int runScenarioCommand(const std::vector<std::string>& args) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << scenarioUsage();
    return 0;
  }
  return runScenario(args, std::cout, std::cerr);
}

}  // namespace

// `line` is filled as the arguments are read, so after an error it holds the options that came
// before it and should not be played. An error also wins over an earlier --help, since help is
// looked at only after the loop.
std::string parseCommandLine(const std::vector<std::string>& args, const std::function<bool()>& displayAvailable,
                             CommandLine& line, const std::function<bool()>& headsetAvailable) {
  std::set<std::string> given;
  for (size_t i = 0; i < args.size(); ++i) {
    // --name=value is the same as --name value.
    const size_t eq = args[i].rfind("--", 0) == 0 ? args[i].find('=') : std::string::npos;
    // Without an equals sign `eq` is npos and substr() takes the whole argument. Only the first
    // one splits, so a value may contain more of them.
    const std::string name = args[i].substr(0, eq);
    const Option* option = findOption(name);
    if (!option) {
      if (name.empty() || name[0] != '-') return "unexpected argument " + name + "; see tidefire --help";
      std::vector<std::string> known;
      for (const Option& o : options()) known.push_back(o.name);
      return unknown("option", name, known);
    }
    std::string value;
    if (option->value) {
      // A value after the equals sign may be empty. Otherwise the next argument is taken whatever
      // it looks like, even with leading dashes, and ++i keeps the loop from reading it again as
      // an option.
      if (eq != std::string::npos)
        value = args[i].substr(eq + 1);
      else if (i + 1 < args.size())
        value = args[++i];
      else
        return name + " expects " + option->value;
    } else if (eq != std::string::npos) {
      return name + " takes no value";
    }
    if (std::string error = option->apply(line, value); !error.empty()) return name + " " + error;
    // Stores the long name even when the short one was typed, so the later lookups need only one
    // spelling.
    given.insert(option->name);
  }
  // Help and version skip the checks between options and the search for a headset or display.
  if (line.help || line.version) return {};
  // Done after the loop so that order does not matter: --at may stand before --screenshot. `given`
  // is needed because --at and --size have defaults, and their values alone do not show whether
  // they were typed.
  for (const Needs& n : kNeeds)
    if (given.count(n.option) && !n.present(line.options)) return std::string(n.option) + " needs " + n.needed;
  if (line.modeAskedBy.empty()) {
    // The display is asked about only when there is no headset.
    line.mode = headsetAvailable() ? PlayMode::Headset : displayAvailable() ? PlayMode::Window : PlayMode::Headless;
    if (line.mode == PlayMode::Headless) line.modeNote = "no display: playing headless with the autoplay player";
  }
  // The default of 1 match is for headless runs; a person plays until quitting. `given` tells a
  // typed --matches 1, which is kept, from the untouched default.
  if (line.mode != PlayMode::Headless && !given.count("--matches")) line.options.matches = 0;
  return {};
}

// Empty options are skipped. The format is checked before the folder, so a wrong ending is
// reported without touching the disk.
std::string checkFileOptions(const GameOptions& o) {
  namespace fs = std::filesystem;
  if (!o.screenshot.empty()) {
    if (lowerEnding(o.screenshot) != ".png")
      return "--screenshot " + o.screenshot + ": the picture is written as PNG; name it FILE.png";
    if (std::string error = checkWritableFile("--screenshot", o.screenshot); !error.empty()) return error;
  }
  if (!o.audioOut.empty()) {
    const std::string ending = lowerEnding(o.audioOut);
    if (ending != ".wav" && ending != ".ogg" && ending != ".flac")
      return "--audio-out " + o.audioOut + ": the sound is written as .wav, .ogg or .flac; name the file so";
    if (std::string error = checkWritableFile("--audio-out", o.audioOut); !error.empty()) return error;
  }
  if (!o.recordFile.empty())
    if (std::string error = checkWritableFile("--record", o.recordFile); !error.empty()) return error;
  if (!o.dataDir.empty()) {
    std::error_code ec;
    if (fs::exists(o.dataDir, ec) && !fs::is_directory(o.dataDir, ec))
      return "--data-dir " + o.dataDir + ": is a file, not a folder";
    // create_directories() also returns false when the folder is already there, so it is called
    // only for a missing one; parents are made as well.
    if (!fs::exists(o.dataDir, ec) && !fs::create_directories(o.dataDir, ec))
      return "--data-dir " + o.dataDir + ": cannot make the folder: " + ec.message();
    if (access(o.dataDir.c_str(), W_OK) != 0) return "--data-dir " + o.dataDir + ": cannot write in the folder";
  }
  return {};
}

// Each row's function gets the arguments after the command's name and returns the exit code.
// commandLineUsage() lists the rows in this order.
const std::vector<Command>& commands() {
  static const std::vector<Command> table = {
      {"run", "the scenario runner: one scene or build list, JSON lines out (tidefire run --help)", runScenarioCommand},
      {"replay", "play a --record file again headless; prints its score, exit 0 when it is the recorded one",
       replayCommand},
      {"types", "every component type scene data can name: fields, kinds, defaults, operations (--json)", typesCommand},
  };
  return table;
}

std::string commandLineUsage() {
  std::string text =
      "usage: tidefire [OPTIONS]\n"
      "       tidefire COMMAND ...\n"
      "Tidefire, a short shooting game. Without a mode it plays in the headset where an OpenXR runtime\n"
      "has one, else in a window where there is a display, else headless with the autoplay player.\n\noptions:\n";
  // Pads the left part to 26 characters, or to its own length plus 2 when that is more, so the
  // help never touches the name: "  --matches N" is 13 long and gets 13 blanks.
  auto column = [&text](std::string left, const char* help) {
    left = "  " + left;
    left.resize(std::max<size_t>(left.size() + 2, 26), ' ');
    text += left + help + '\n';
  };
  for (const Option& o : options())
    column(std::string(o.shortName ? std::string(o.shortName) + ", " : "") + o.name +
               (o.value ? std::string(" ") + o.value : ""),
           o.help);
  text += "\ncommands:\n";
  for (const Command& c : commands()) column(c.name, c.help);
  return text;
}

std::string versionText() { return std::string("tidefire ") + kVersion + " (build " + kBuildId + ")"; }

// Returns the first of the nearest words, as a later one must be strictly nearer to replace it.
// "--sede" is 1 from "--seed" through the swap. Up to 2 slips pass for words shorter than 9
// characters, dashes included; a word of 12 may have 4.
std::string nearestWord(const std::string& word, const std::vector<std::string>& known) {
  // Edit distance with a swap of two neighbours counting as one slip.
  auto distance = [](const std::string& a, const std::string& b) {
    // d[i][j] is the fewest slips that turn the first i letters of a into the first j of b. Row
    // and column 0 stand for the empty word, hence the extra one in each size.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
      for (size_t j = 1; j <= b.size(); ++j) {
        d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
        if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
          d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    return d[a.size()][b.size()];
  };
  std::string best;
  size_t bestDistance = 0;
  for (const std::string& k : known) {
    // A word that starts another (--match for --matches) is as near as can be.
    const size_t dist = k.rfind(word, 0) == 0 && word.size() >= 4 ? 1 : distance(word, k);
    if (best.empty() || dist < bestDistance) best = k, bestDistance = dist;
  }
  // A third of the word, at least two slips: further than that is another word.
  return !best.empty() && bestDistance <= std::max<size_t>(2, word.size() / 3) ? best : "";
}

}  // namespace tf
