/*
 * Reads a JSON object of frames into a map sorted by frame number, and looks up every action name
 * while reading, so an unknown one fails before any frame runs.
 */
#include "app/input_timeline.h"

#include <charconv>

#include "engine/core/data_error.h"

namespace tf {

InputTimeline parseInputTimeline(const Json& doc, const std::string& source) {
  InputTimeline timeline;
  if (!doc.is_object()) throw DataError(source, "", "expected an object of frames: {\"12\": {\"timeScale\": 0}}");
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    int64_t frame = -1;
    const std::string& key = it.key();
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), frame);
    // The end check refuses trailing text: from_chars reads "12a" as 12 and stops at the a. A key
    // of "-1" parses and fails the range test.
    if (ec != std::errc() || end != key.data() + key.size() || frame < 0)
      throw DataError(source, "/" + key, "expected a frame number as the key");
    // A lone object becomes a list of one, so one loop serves both forms.
    const Json entries = it->is_array() ? *it : Json::array({*it});
    for (size_t e = 0; e < entries.size(); ++e) {
      const std::string place = "/" + key + (it->is_array() ? "/" + std::to_string(e) : "");
      if (!entries[e].is_object()) throw DataError(source, place, "expected an object of input actions");
      for (auto a = entries[e].begin(); a != entries[e].end(); ++a) {
        const ScriptAction* action = findScriptAction(a.key());
        if (!action) throw DataError(source, place + "/" + a.key(), "unknown input action");
        // Keys such as "5" and "05" mean the same frame, and their actions join one list.
        timeline[frame].emplace_back(action, a.value());
      }
    }
  }
  return timeline;
}

InputTimeline readInputTimeline(const std::string& path) { return parseInputTimeline(readJsonFile(path), path); }

}  // namespace tf
