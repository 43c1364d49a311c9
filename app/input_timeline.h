#pragma once
// The scenario runner's --input timeline: input actions by frame, applied before the frame runs.
//
//   {"0": {"timeScale": 0.5}, "30": [{"rightIndexTrigger": 1.0}, {"keys": {"A": true}}]}
//
// Keys are frame numbers (0 or more); each entry is an object of actions (runner_hooks.h) or a
// list of such objects. The actions' values are checked when they are applied.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/json_text.h"
#include "engine/core/runner_hooks.h"

namespace tf {

// Frame -> actions (action, value) in file order.
using InputTimeline = std::map<int64_t, std::vector<std::pair<const ScriptAction*, Json>>>;

// DataError naming `source` and the place for anything that is not a timeline.
InputTimeline parseInputTimeline(const Json& doc, const std::string& source);
InputTimeline readInputTimeline(const std::string& path);

}  // namespace tf
