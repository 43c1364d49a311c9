// Menu to match to game-over panel and back to the menu, headless through the scenario runner:
// the laser pointers are driven by scripted hand poses and index triggers, the pause by the start
// button, the headset by scripted events.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "engine/core/type_registry.h"
#include "tests/online/temp_folder.h"

namespace tf {
namespace {

constexpr const char* kGameOver = "/Player/CenterEyeAnchor:InZoneSpawn.game_over";
constexpr int kTwoSeconds = 144;  // frames of 1/72 s

struct Trace {
  std::map<std::string, std::vector<std::pair<int64_t, Json>>> watched;  // path -> (frame, value)
  std::vector<std::pair<int64_t, std::string>> menuLines;                // the menus' log lines
  std::vector<std::pair<int64_t, int>> scenes;                           // (frame, build index) replaced
  std::vector<std::pair<int64_t, std::string>> shown;                    // (frame, object) activated
  std::map<std::string, int64_t> released;                               // object -> frame of its last pointer up
  std::vector<std::string> problems;                                     // warnings and errors
};

Trace run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = runScenario(args, out, err);
  EXPECT_EQ(code, 0) << err.str();
  static const std::set<std::string> kMenuLines{"1", "tru", "0", "Mount", "Unmount"};
  Trace t;
  std::istringstream lines(out.str());
  for (std::string text; std::getline(lines, text);) {
    const Json line = Json::parse(text);
    const int64_t frame = line["frame"];
    if (line.contains("level")) t.problems.push_back(line["log"]);
    if (line.contains("log") && kMenuLines.count(line["log"])) t.menuLines.emplace_back(frame, line["log"]);
    if (line.contains("watch")) t.watched[line["watch"]].emplace_back(frame, line["value"]);
    if (!line.contains("event")) continue;
    const std::string event = line["event"];
    if (event == "scene-replaced") t.scenes.emplace_back(frame, line["index"].get<int>());
    if (event == "activated") t.shown.emplace_back(frame, line["object"]);
    if (event == "pointer-event" && line["pointer"] == "up") t.released[line["object"]] = frame;
  }
  return t;
}

TEST(MenuToMenu, PointersStartTheMatchPauseAndHeadsetFreezeItThePanelLeadsBack) {
  const TempFolder scratch;
  const std::string data = scratch / "data";
  Trace t =
      run({"--build", "tests/menus/scenario/content/build.json", "--input", "tests/menus/scenario/content/input.json",
           "--frames", "800", "--data-dir", data, "--watch", "time.scale", "--watch", kGameOver, "--watch",
           "app.targetFrameRate", "--watch", "xr.foveationLevel", "--watch", "xr.foveationDynamic"});
  EXPECT_TRUE(t.problems.empty()) << t.problems.front();

  // The menu sets the device up: 60 frames per second at once, foveation two seconds later.
  EXPECT_EQ(t.watched["app.targetFrameRate"].back(), std::make_pair(int64_t(0), Json(60)));
  EXPECT_EQ(t.watched["xr.foveationLevel"].back(), std::make_pair(int64_t(kTwoSeconds), Json(3)));
  EXPECT_EQ(t.watched["xr.foveationDynamic"].back(), std::make_pair(int64_t(kTwoSeconds), Json(true)));

  // The Play button, clicked in frame 6, opens the game two seconds later; the panel's Menu button
  // brings the menu back two seconds after its click.
  ASSERT_EQ(t.scenes.size(), 3u);
  EXPECT_EQ(t.scenes[0], std::make_pair(int64_t(0), 0));
  EXPECT_EQ(t.scenes[1], std::make_pair(t.released["/Play"] + kTwoSeconds, 1));
  EXPECT_EQ(t.scenes[2], std::make_pair(t.released["/Panel/Menu"] + kTwoSeconds, 0));
  EXPECT_EQ(t.released.count("/Panel/Restart"), 0u) << "the left pointer points past the panel";

  // Pause at 200, headset off at 210 and on at 220 (the game runs under the panel), resume at 230.
  EXPECT_EQ(t.menuLines, (std::vector<std::pair<int64_t, std::string>>{
                             {200, "1"}, {200, "tru"}, {210, "Unmount"}, {220, "Mount"}, {230, "tru"}, {230, "0"}}));

  // The end of the match, the hand-off in the next frame, the freeze two seconds after it, and the
  // Menu click that lets the game run again.
  const auto& over = t.watched[kGameOver];
  ASSERT_EQ(over.size(), 4u);  // none in the menu, false, true, none in the menu again
  const int64_t end = over[2].first;
  EXPECT_EQ(over[2].second, true);
  std::vector<std::string> shownAtHandoff;
  for (const auto& [frame, object] : t.shown)
    if (frame == end + 1) shownAtHandoff.push_back(object);
  EXPECT_EQ(shownAtHandoff,
            (std::vector<std::string>{"/Player/LeftHand/LeftPointer", "/Player/RightHand/RightPointer", "/Panel"}));
  const auto& scale = t.watched["time.scale"];
  ASSERT_EQ(scale.size(), 5u);
  EXPECT_EQ(scale[1], std::make_pair(int64_t(200), Json(0.0)));
  EXPECT_EQ(scale[2], std::make_pair(int64_t(220), Json(1.0)));
  EXPECT_EQ(scale[3], std::make_pair(end + 1 + kTwoSeconds, Json(0.0)));
  EXPECT_EQ(scale[4], std::make_pair(t.released["/Panel/Menu"], Json(1.0)));
}

}  // namespace
}  // namespace tf
