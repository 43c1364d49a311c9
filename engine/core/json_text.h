#pragma once
// JSON text from outside the program (scenes, templates, materials, animation clips, the build
// list, the runner's input timeline, online scripts, values on the command line), read with
// bounds: the parse builds no tree deeper than kMaxJsonDepth, and a number beyond a double's
// range is refused at its place. Loaders walk what comes out recursively, so the depth bound is
// also theirs.
//
//   readJsonFile("content/scenes/game.json")
//   -> DataError "game.json: /objects/3/position/0: expected a number within a double's range, not 1e400"
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tf {

using Json = nlohmann::json;

// Arrays and objects inside each other; the game's content goes about ten deep.
constexpr int kMaxJsonDepth = 200;

// DataError (naming `fileName`) for bad syntax, a number out of range or nesting too deep.
// `comments` allows // and /* */ comments.
Json parseJsonText(std::string_view text, const std::string& fileName, bool comments = false);
// The same for a file's whole text; DataError too when the file cannot be read.
Json readJsonFile(const std::string& path, bool comments = false);

// A number that fits a float (beyond ±FLT_MAX it would not), and an integer that fits an int.
bool readJsonFloat(const Json& v, float& out);
bool readJsonInt(const Json& v, int& out);

}  // namespace tf
