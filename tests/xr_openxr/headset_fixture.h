#pragma once
// A game played in the headset on the test runtime (runtime/test_runtime.cpp), loaded by the
// system's loader through XR_RUNTIME_JSON. The test writes the runtime's script (what the
// headset, the player and the controllers do, frame by frame), plays, then reads what the
// runtime recorded: one JSON object per line, each with the runtime's "frame" (xrWaitFrame
// calls so far, from 1):
//   {"instance": "create", "application": "Tidefire", "extensions": [...]}   and "destroy", "lost"
//   {"session": "create", "binding": "egl"}   and "begin", "requestExit", "end", "destroy"
//   {"swapchain": 0, "format": 35907, "width": 64, "height": 48, "foveated": true}
//   {"bindings": "/interaction_profiles/...", "paths": ["index_trigger /user/hand/left/input/trigger/value", ...]}
//   {"submitted": 1, "displayTime": ns, "views": [{"position", "orientation", "fov", "depth", "picture"}]}
//   {"haptic": "left", "amplitude": 0.3, "duration": 0.02, "bound": true}
//   {"foveation": 3, "dynamic": true, "verticalOffset": 0, "swapchain": 0}
//   {"refreshRate": 72}
// Script keys: "headset", "egl", "userPresence", "foveation", "refreshRate", "depth", "stage"
// (what the runtime has, all true by default), "refreshRates" ([72, 90, 120]), "width" and
// "height" of an eye's picture, "eyeOffset" (m), "profile", "answersExit" (false: the game's
// request to end the session goes unanswered), and "frames": {"N": step} where a
// step may hold "head" and input poses ({"position": [x, y, z], "orientation": [x, y, z, w]} in
// OpenXR's axes: -z ahead), "inputs" ({"/user/hand/right/input/trigger/value": 1}), "presence"
// (bool), "focus" (bool), "recentre" (a pose: the stage's move from the next frame on, in the
// stage as it was; true: a recentre that gives no pose), "exit", "lossPending", "loseInstance",
// "capture" (true).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/headset_game.h"
#include "engine/core/world.h"

namespace tf::testing {

struct HeadsetRun {
  Json script = Json::object();
  GameOptions options;
  std::string dir;  // the run's data folder, script and records
  GameSummary summary;
  std::vector<Json> records;
  std::vector<std::string> logLines;
  struct Event {
    int64_t frame;
    std::string kind;
    Json fields;
  };
  std::vector<Event> events;  // the engine's events, as the scenario runner prints them
  int firstScene = 0;
  std::ostringstream messages;
  std::function<void(World&)> eachFrame;
  std::string manifest = TIDEFIRE_TEST_XR_MANIFEST;  // XR_RUNTIME_JSON

  HeadsetRun() {
    // A folder of its own: the runtime starts over for a script at a path it has not seen.
    static int runs = 0;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = (std::filesystem::temp_directory_path() /
           ("tidefire-xr-" + std::string(test->test_suite_name()) + "-" + test->name() + "-" +
            std::to_string(getpid()) + "-" + std::to_string(++runs)))
              .string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    options.dataDir = dir;
    options.matches = 0;
    options.verbose = false;
  }
  ~HeadsetRun() { std::filesystem::remove_all(dir); }

  Json& at(int frame) { return script["frames"][std::to_string(frame)]; }

  // Writes the script and points the loader at the runtime.
  void start() {
    const std::string scriptFile = dir + "/script.json";
    script["record"] = recordFile();
    std::ofstream(scriptFile) << script.dump();
    setenv("XR_RUNTIME_JSON", manifest.c_str(), 1);
    setenv("TIDEFIRE_TEST_XR_SCRIPT", scriptFile.c_str(), 1);
  }
  std::string recordFile() const { return dir + "/records.jsonl"; }

  // Plays until the game or the runtime quits.
  void play() {
    start();
    HeadsetPlay play;
    play.xr.retrySeconds = 0.05f;
    play.sound = false;
    play.firstScene = firstScene;
    play.onStart = [this](World& world) {
      world.log().addListener([this](const LogLine& l) { logLines.push_back(l.text); });
      world.events().setListener([this](int64_t frame, const char* kind, const Json& fields) {
        events.push_back({frame, kind, fields});
      });
    };
    play.onFrame = [this](World& world, double) {
      if (eachFrame) eachFrame(world);
    };
    summary = playInHeadset(options, messages, play);
    std::ifstream in(recordFile());
    for (std::string line; std::getline(in, line);) records.push_back(Json::parse(line));
  }

  // The records that carry `key`, in order.
  std::vector<Json> with(const char* key) const {
    std::vector<Json> out;
    for (const Json& r : records)
      if (r.contains(key)) out.push_back(r);
    return out;
  }
  std::vector<Event> eventsOf(const std::string& kind) const {
    std::vector<Event> out;
    for (const Event& e : events)
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  bool logged(const std::string& text) const {
    for (const std::string& l : logLines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

}  // namespace tf::testing
