// A whole match, headless through the scenario runner: a controller, a spawner with its scene
// events, creatures with limited lives and scenery, run until the energy is gone.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "engine/core/type_registry.h"

namespace tf {
namespace {

constexpr const char* kGameOver = "/Player/CenterEyeAnchor:InZoneSpawn.game_over";

TEST(FullMatch, RunsHeadlessFromTheOpeningRewardToTheEndOfTheEnergy) {
  std::ostringstream out, err;
  const int code = runScenario({"--build", "tests/match/scenario/content/build.json", "--seconds", "502", "--watch",
                                kGameOver, "--watch", "/Hud/Goal:Text.text", "--watch", "/Hud/Score:Text.text",
                                "--watch", "/Hud/FadeIn.active", "--watch", "fog.density"},
                               out, err);
  ASSERT_EQ(code, 0) << err.str();

  std::map<std::string, std::vector<std::pair<int64_t, Json>>> watched;  // path -> (frame, value)
  std::map<std::string, int> cloned, removed;                            // by template / object name
  std::vector<std::string> errors;
  std::vector<std::pair<int64_t, std::string>> oneShots;
  std::istringstream lines(out.str());
  for (std::string text; std::getline(lines, text);) {
    const Json line = Json::parse(text);
    const int64_t frame = line["frame"];
    if (line.contains("level")) errors.push_back(line["log"]);
    if (line.contains("watch")) watched[line["watch"]].emplace_back(frame, line["value"]);
    if (!line.contains("event")) continue;
    const std::string event = line["event"];
    if (event == "cloned") ++cloned[line["template"]];
    if (event == "removed") {
      const std::string path = line["object"];
      ++removed[path.substr(path.rfind('/') + 1)];
    }
    if (event == "sound-play-once") oneShots.emplace_back(frame, line["clip"]);
  }
  EXPECT_TRUE(errors.empty()) << errors.front();

  // The match opens with its first streak reward and ends when 500 s of energy have drained:
  // frame 36000 at 1/72 s, give or take the rounding of a float counted down 36000 times.
  EXPECT_EQ(watched["/Hud/Goal:Text.text"].back(), std::make_pair(int64_t(0), Json("GET: 10 HITS")));
  const auto& over = watched[kGameOver];
  ASSERT_EQ(over.size(), 2u);
  EXPECT_EQ(over[0].second, false);
  EXPECT_EQ(over[1].second, true);
  const int64_t end = over[1].first;
  EXPECT_NEAR(double(end), 36000, 72);
  EXPECT_EQ(watched["/Hud/FadeIn.active"].back(), std::make_pair(end, Json(true)));
  ASSERT_FALSE(oneShots.empty());
  EXPECT_EQ(oneShots.front().first, 0);
  EXPECT_EQ(oneShots.back(), std::make_pair(end, std::string("break")));
  EXPECT_EQ(watched["/Hud/Score:Text.text"].back().second, "SCORE: 0") << "no kills in this match";
  EXPECT_NEAR(watched["fog.density"].back().second.get<float>(), 0.0001f, 1e-7);

  // The spawner ran all match: timers and scene events, and the creatures' lives ran out.
  EXPECT_GE(cloned["Fish"], 500 / 19 + 2) << "entry 4 every 10 to 19 s, plus S1, SMech";
  EXPECT_GE(cloned["Jelly"], 500 / 49 + 1);
  EXPECT_GE(cloned["Shark"], 500 / 59 + 2);
  EXPECT_GE(removed["Fish"], cloned["Fish"] - 2) << "each lives 20 s";
  EXPECT_GE(removed["Shark"], cloned["Shark"] - 2) << "each lives 30 s";
  EXPECT_EQ(removed["Jelly"], 0) << "hidden, not removed";
}

}  // namespace
}  // namespace tf
