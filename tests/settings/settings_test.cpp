// The settings file: what the game writes reads back the same and reads as text; a broken file
// is refused with its line and what is wrong, the defaults play, and the player's file is kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/settings/settings.h"
#include "engine/settings/settings_file.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

// Writes, parses and breaks settings files in a folder named after the process id, removed both
// before and after use. The first tests work on the file functions alone: writing returns an error
// text that is empty on success, and reading returns the settings together with an error and
// whether the file was found. The last test goes through the Settings object of a world, and
// follows a broken file from the first read through the first change to the next start.
struct ScratchFolder {
  fs::path path = fs::temp_directory_path() / ("tidefire-settings-test-" + std::to_string(::getpid()));
  ScratchFolder() { fs::remove_all(path); }
  ~ScratchFolder() { fs::remove_all(path); }
  std::string file() const { return (path / Settings::kFileName).string(); }
  void write(const std::string& text) const {
    // The constructor only clears the folder. Without this line the stream would fail to open and
    // the text would be lost without a sign.
    fs::create_directories(path);
    std::ofstream(file()) << text;
  }
};

std::string readText(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(SettingsFile, WhatIsWrittenReadsBackTheSame) {
  ScratchFolder folder;
  fs::create_directories(folder.path);
  PlayerSettings s;
  s.masterVolume = 0.35f;
  s.effectsVolume = 0;
  s.musicVolume = 0.8f;
  s.mouseSensitivity = 2.5f;
  s.invertLook = true;
  s.fullscreen = true;
  s.antialiasing = Antialiasing::Off;
  s.keys[static_cast<size_t>(Action::Pause)] = "P";
  s.keys[static_cast<size_t>(Action::FireRight)] = "Space";
  // A name with a space must come back whole, so a value cannot end at its first space.
  s.keys[static_cast<size_t>(Action::FireLeft)] = "Mouse Middle";
  s.boardUrl = "https://board.example:8443";
  ASSERT_EQ(writeSettingsFile(folder.file(), s), "");
  const SettingsRead read = readSettingsFile(folder.file());
  EXPECT_EQ(read.error, "");
  EXPECT_TRUE(read.found);
  EXPECT_EQ(read.settings, s);
  // The round trip alone would pass for any format; these lines fix the text that a player edits.
  // key_headset was not set above, so settings left alone are written out too.
  const std::string text = readText(folder.file());
  for (const char* line :
       {"master_volume = 0.35", "music_volume = 0.8", "invert_look = true", "antialiasing = off", "key_pause = P",
        "key_fire_left = Mouse Middle", "key_headset = F8", "board_url = https://board.example:8443"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  EXPECT_FALSE(fs::exists(folder.file() + ".new")) << "no temporary file is left";
}

TEST(SettingsFile, AMissingFileOrMissingNamesKeepTheDefaults) {
  // No file is not an error: found is false and the error stays empty, which sets this case apart
  // from a broken file.
  const SettingsRead missing = readSettingsFile("/no/such/folder/Settings.txt");
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(missing.error, "");
  EXPECT_EQ(missing.settings, PlayerSettings{});
  // The comment line, the blank line, the indent, the missing spaces round the equals sign, the
  // comment after the value and the carriage return must all leave a plain 0.5.
  const SettingsRead some = parseSettings("# mine\n\n  music_volume=0.5   # quieter\r\n", "Settings.txt");
  EXPECT_EQ(some.error, "");
  PlayerSettings expected;
  expected.musicVolume = 0.5f;
  EXPECT_EQ(some.settings, expected);
}

// Line numbers start at 1 and count comment lines. Zero is refused for mouse sensitivity, whose
// range starts at 0.1. NaN needs care: it compares false with both bounds, so a check for too low
// or too high alone would let it through. A name set twice is refused rather than letting the last
// one win.
TEST(SettingsFile, ABrokenFileIsRefusedWithItsLineAndTheDefaultsPlay) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"master_volume = 0.5\nmusic_volume = loud\n",
       "Settings.txt:2: music_volume expects a number from 0 to 1, not \"loud\""},
      {"effects_volume = 1.5\n", "Settings.txt:1: effects_volume expects a number from 0 to 1, not \"1.5\""},
      {"mouse_sensitivity = 0\n", "Settings.txt:1: mouse_sensitivity expects a number from 0.1 to 5, not \"0\""},
      {"master_volume = nan\n", "master_volume expects a number from 0 to 1"},
      {"invert_look = yes please\n", "Settings.txt:1: invert_look expects true or false, not \"yes please\""},
      {"# ok\nvolume = 1\n", "Settings.txt:2: no setting is called volume"},
      {"fullscreen\n", "Settings.txt:1: expected name = value, not \"fullscreen\""},
      {"key_pause = Escape\nkey_pause = P\n", "Settings.txt:2: key_pause is set twice"},
      {"key_back = Hyperspace\n", "Settings.txt:1: key_back: no key or mouse button is called \"Hyperspace\""},
      {"key_fire_right = \n", "key_fire_right: no key or mouse button is called \"\""},
      {"antialiasing = 4x\n", "Settings.txt:1: antialiasing expects auto, on or off, not \"4x\""},
      {"board_url = board.example\n",
       "Settings.txt:1: board_url expects the score server's http:// or https:// address"},
  };
  for (const Case& c : cases) {
    const SettingsRead read = parseSettings(c.text, "Settings.txt");
    EXPECT_NE(read.error.find(c.error), std::string::npos) << c.text << "-> " << read.error;
    EXPECT_EQ(read.settings, PlayerSettings{}) << "a refused file changes nothing: " << c.text;
  }
}

TEST(Settings, ABrokenFileIsKeptAsideWhenTheFirstChangeIsWritten) {
  ScratchFolder folder;
  folder.write("music_volume = 7\n");
  // The world gets the scratch folder as its second argument, and Settings finds the file there.
  auto world = testing::makeWorld(1, folder.path.string());
  Settings& settings = Settings::of(*world);
  // Asking twice for the same world gives the same object, so its users share one set of settings
  // and one revision.
  EXPECT_EQ(&settings, &Settings::of(*world));
  EXPECT_NE(settings.readError().find(folder.file() + ":1: music_volume"), std::string::npos) << settings.readError();
  EXPECT_EQ(settings.current(), PlayerSettings{});
  EXPECT_EQ(readText(folder.file()), "music_volume = 7\n") << "reading changes nothing on the disk";

  PlayerSettings next = settings.current();
  // An equal record leaves the revision at 0 and only the real change below raises it to 1, so the
  // number can be used to notice changes.
  settings.change(next);
  EXPECT_EQ(settings.revision(), 0u) << "the same settings are no change";
  next.musicVolume = 0.25f;
  settings.change(next);
  EXPECT_EQ(settings.revision(), 1u);
  EXPECT_EQ(settings.writeError(), "");
  // The write replaces the file under its usual name, so the player's text has to survive beside
  // it with .broken added.
  EXPECT_EQ(readText(folder.file() + ".broken"), "music_volume = 7\n");
  EXPECT_EQ(readSettingsFile(folder.file()).settings, next);

  // The next start reads what was written.
  auto again = testing::makeWorld(1, folder.path.string());
  // The second world has a Settings object of its own, which starts from the rewritten file and so
  // has no read error, while the first still exists.
  EXPECT_EQ(Settings::of(*again).current(), next);
  EXPECT_EQ(Settings::of(*again).readError(), "");
}

}  // namespace
}  // namespace tf
