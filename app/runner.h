#pragma once
// The scenario runner: one scene (or a build list) run headless with a fixed frame time, printing
// one JSON object per line on `out`:
//   {"frame": 12, "log": "Mount"}                                  a log line
//   {"frame": 12, "level": "error", "log": "..."}                  a warning or error line
//   {"frame": 12, "watch": "/A:InZoneSpawn.EnergyTime", "value": 499.83}   a watched value, in
//                                                                  frame 0 and whenever it changes
//   {"frame": 12, "event": "removed", "object": "/Bullet"}         an engine event
// Bad arguments, files, --set or watch paths print one message on `err` and return 2.
#include <iosfwd>
#include <string>
#include <vector>

namespace tf {

int runScenario(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The usage text of `tidefire run`.
const char* scenarioUsage();

}  // namespace tf
