/*
 * Reads and writes the settings as lines of name = value. Tables tie most names to their
 * PlayerSettings fields and serve both directions: parseSettings looks each name up in them, and
 * settingsText writes a row for each entry. Reading is all or nothing, as the first bad line
 * brings back the defaults together with an error naming the line. Writing goes through a second
 * file and a rename, and reports failure as a text that is empty on success.
 */
#include "engine/settings/settings_file.h"

#include <SDL2/SDL_keyboard.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace tf {

namespace {

constexpr const char* kMouseButtons[] = {"Mouse Left", "Mouse Right", "Mouse Middle"};

struct NumberSetting {
  const char* name;
  // A pointer to member lets one loop set or print any of these fields, so a new number setting
  // needs only a field and a row in kNumbers.
  float PlayerSettings::*field;
  float low, high;
  const char* comment;
};
const NumberSetting kNumbers[] = {
    {"master_volume", &PlayerSettings::masterVolume, 0, 1, "0 to 1: everything"},
    {"effects_volume", &PlayerSettings::effectsVolume, 0, 1, "0 to 1: shots, hits, kills, clicks"},
    {"music_volume", &PlayerSettings::musicVolume, 0, 1, "0 to 1: the music and the ambience"},
    {"mouse_sensitivity", &PlayerSettings::mouseSensitivity, PlayerSettings::kMinSensitivity,
     PlayerSettings::kMaxSensitivity, "0.1 to 5: how far the view turns for the mouse's movement"},
};

struct FlagSetting {
  const char* name;
  bool PlayerSettings::*field;
  const char* comment;
};
const FlagSetting kFlags[] = {
    {"invert_look", &PlayerSettings::invertLook, "true or false: mouse and right stick up look down"},
    {"fullscreen", &PlayerSettings::fullscreen, "true or false: F11 and Alt+Enter switch it in the game"},
};

constexpr const char* kAntialiasingNames[] = {"auto", "on", "off"};  // by Antialiasing

// The carriage return is dropped as well, so a file with Windows line ends reads the same. Text of
// blanks alone gives an empty string.
std::string trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The shortest text that reads back as the same float, with a point whatever the locale.
std::string formatNumber(float v) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// SDL2's own reading of a key name. SDL2 is loaded the first time a name is read, not linked:
// it brings the display and sound libraries along, which a headless run has no use for.
bool sdlKnowsKey(const std::string& name) {
  // Runs once, at the first call, and the result is kept, a failure included. Without the library
  // or the function, sdlKnowsKey refuses every name.
  static const auto keyFromName = []() -> decltype(&SDL_GetKeyFromName) {
    void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    return sdl ? reinterpret_cast<decltype(&SDL_GetKeyFromName)>(dlsym(sdl, "SDL_GetKeyFromName")) : nullptr;
  }();
  return keyFromName && keyFromName(name.c_str()) != SDLK_UNKNOWN;
}

}  // namespace

bool isBindableKey(const std::string& name) {
  for (const char* button : kMouseButtons)
    if (name == button) return true;
  // The default keys are SDL's names: a file that keeps them needs no SDL to be read.
  static const PlayerSettings defaults;
  for (const std::string& key : defaults.keys)
    if (name == key) return true;
  return !name.empty() && sdlKnowsKey(name);
}

// Settings the text does not name keep their defaults, so an empty text is valid. The checks for a
// name do not stop at a match; known records whether one took it.
SettingsRead parseSettings(const std::string& text, const std::string& fileName) {
  SettingsRead read;
  read.found = true;
  std::istringstream lines(text);
  std::string line;
  std::set<std::string> seen;
  for (int number = 1; std::getline(lines, line); ++number) {
    // Throws away what earlier lines had set, so a caller never gets half a file's settings. Lines
    // count from 1, comments and blank ones included.
    auto refuse = [&](const std::string& what) {
      read.settings = PlayerSettings{};
      read.error = fileName + ":" + std::to_string(number) + ": " + what;
      return read;
    };
    // The comment is cut before trimming so that the blanks ahead of # go too. It also means that
    // no value can contain a #.
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return refuse("expected name = value, not \"" + line + "\"");
    // Only the first = splits the line; later ones, as in an address with a query, belong to the
    // value.
    const std::string name = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
    if (!seen.insert(name).second) return refuse(name + " is set twice");
    bool known = false;
    for (const NumberSetting& s : kNumbers) {
      if (name != s.name) continue;
      float v = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
      // from_chars ignores the locale, like formatNumber. Comparing end refuses trailing text such
      // as "0.5x", and the negated range test also refuses NaN, which from_chars can read.
      if (ec != std::errc() || end != value.data() + value.size() || !(v >= s.low && v <= s.high))
        return refuse(name + " expects a number from " + formatNumber(s.low) + " to " + formatNumber(s.high) +
                      ", not \"" + value + "\"");
      read.settings.*s.field = v;
      known = true;
    }
    for (const FlagSetting& s : kFlags) {
      if (name != s.name) continue;
      if (value != "true" && value != "false") return refuse(name + " expects true or false, not \"" + value + "\"");
      read.settings.*s.field = value == "true";
      known = true;
    }
    for (size_t a = 0; a < kActionCount; ++a) {
      if (name != std::string("key_") + actionName(static_cast<Action>(a))) continue;
      if (!isBindableKey(value)) return refuse(name + ": no key or mouse button is called \"" + value + "\"");
      read.settings.keys[a] = value;
      known = true;
    }
    if (name == "antialiasing") {
      const auto* named = std::find(std::begin(kAntialiasingNames), std::end(kAntialiasingNames), value);
      if (named == std::end(kAntialiasingNames))
        return refuse("antialiasing expects auto, on or off, not \"" + value + "\"");
      // The position in the table is the enum's value: "off" is at index 2, which is
      // Antialiasing::Off.
      read.settings.antialiasing = static_cast<Antialiasing>(named - std::begin(kAntialiasingNames));
      known = true;
    }
    if (name == "board_url") {
      // rfind with position 0 looks only at the start of the value, so it tests for a prefix.
      if (!value.empty() && value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0)
        return refuse("board_url expects the score server's http:// or https:// address (or nothing), not \"" + value +
                      "\"");
      read.settings.boardUrl = value;
      known = true;
    }
    // An unknown name is refused like a bad value, so a misspelt setting is reported, not silently
    // ignored.
    if (!known) return refuse("no setting is called " + name);
  }
  return read;
}

SettingsRead readSettingsFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened is no refusal: the caller gets a default SettingsRead and no line
  // is parsed.
  if (!file) return {};
  std::ostringstream text;
  text << file.rdbuf();
  return parseSettings(text.str(), path);
}

// The rows must use names and value forms that parseSettings accepts, since this text is read back
// at the next start.
std::string settingsText(const PlayerSettings& settings) {
  std::string text =
      "# Tidefire's settings: one \"name = value\" a line; what follows # is a comment.\n"
      "# The game writes this file when a setting changes on its settings panel.\n";
  auto row = [&text](const std::string& name, const std::string& value, const std::string& comment) {
    std::string left = name + " = " + value;
    // Lines the comments up at column 32: "master_volume = 1" has 17 characters and gets 15
    // spaces. A longer left side still gets two.
    if (!comment.empty()) left.resize(std::max<size_t>(left.size() + 2, 32), ' ');
    text += left + (comment.empty() ? "" : "# " + comment) + '\n';
  };
  for (const NumberSetting& s : kNumbers) row(s.name, formatNumber(settings.*s.field), s.comment);
  for (const FlagSetting& s : kFlags) row(s.name, settings.*s.field ? "true" : "false", s.comment);
  row("antialiasing", kAntialiasingNames[static_cast<size_t>(settings.antialiasing)],
      "auto, on or off: smooth edges in the window (auto: where the machine affords them)");
  // Only the first key row explains the key names; the others carry no comment.
  for (size_t a = 0; a < kActionCount; ++a)
    row(std::string("key_") + actionName(static_cast<Action>(a)), settings.keys[a],
        a == 0 ? "a key by its name (Escape, F8, Space, P) or Mouse Left, Mouse Right, Mouse Middle" : "");
  row("board_url", settings.boardUrl, "the score server (http:// or https://); empty: the local leaderboard");
  return text;
}

// The old file stays whole until the rename puts the finished one in its place. After a failure
// the .new file is removed, so no partial one is left beside it.
std::string writeSettingsFile(const std::string& path, const PlayerSettings& settings) {
  const std::string temp = path + ".new";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file << settingsText(settings);
    // Flushing before the test brings out errors that buffered output would otherwise show only
    // when the stream closes, after the check.
    file.flush();
    if (!file) {
      ::unlink(temp.c_str());
      return path + ": the settings could not be written";
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return path + ": the settings could not be written";
  }
  return {};
}

}  // namespace tf
