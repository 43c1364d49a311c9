#pragma once
// The settings file: text a player can read and edit, one "name = value" a line, "#" starts a
// comment. Names are those writeSettingsFile writes; a name left out keeps its default.
//
//   master_volume = 0.8
//   invert_look = false
//   key_pause = Escape
//
// A file with anything wrong in it (an unknown name, a value out of range, a name twice, a key
// nobody knows) is refused as a whole, with the file, the line and what is wrong.
#include <string>

#include "engine/settings/player_settings.h"

namespace tf {

struct SettingsRead {
  PlayerSettings settings;  // the defaults when the file is missing or refused
  bool found = false;       // the file was there
  std::string error;        // "PATH:3: music_volume expects a number from 0 to 1, not \"loud\""
};

SettingsRead readSettingsFile(const std::string& path);
SettingsRead parseSettings(const std::string& text, const std::string& fileName);

// The text of a settings file with every setting, each with a comment saying what it takes.
std::string settingsText(const PlayerSettings& settings);
// Writes it, replacing the file as one step. Returns "" or what went wrong, naming the file.
std::string writeSettingsFile(const std::string& path, const PlayerSettings& settings);

// Whether `name` names a key or mouse button an action can be bound to.
bool isBindableKey(const std::string& name);

}  // namespace tf
