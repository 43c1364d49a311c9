// The game's device settings reaching the runtime: foveation two seconds into the game scene,
// kept where the runtime has none, and the target frame rate as the nearest refresh rate offered.
#include "engine/xr/headset.h"
#include "tests/xr_openxr/headset_fixture.h"

namespace tf {
namespace {

using testing::HeadsetRun;

TEST(HeadsetDeviceSettings, FoveationHighAndDynamicReachesTheRuntimeTwoSecondsIntoTheGame) {
  struct Case {
    const char* name;
    bool offered;
  } cases[] = {{"offered", true}, {"not offered", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadsetRun run;
    run.firstScene = 1;
    run.script["foveation"] = c.offered;
    run.at(200)["exit"] = true;
    FoveationLevel kept = FoveationLevel::Off;
    run.eachFrame = [&](World& world) { kept = Headset::of(world).foveationLevel(); };
    run.play();
    ASSERT_EQ(run.summary.startError, "");
    EXPECT_EQ(kept, FoveationLevel::High) << "the game's setting stays what it set";

    const std::vector<Json> updates = run.with("foveation");
    if (!c.offered) {
      EXPECT_TRUE(updates.empty());
      int told = 0;
      for (const std::string& l : run.logLines) told += l.find("has no foveation") != std::string::npos;
      EXPECT_EQ(told, 1) << "one line, once";
      continue;
    }
    for (const Json& s : run.with("format")) {
      const bool depth = s["format"] == 0x81A6;  // GL_DEPTH_COMPONENT24
      EXPECT_EQ(s["foveated"], !depth) << "colour swapchains are made for foveation";
    }
    std::vector<Json> high;
    for (const Json& u : updates)
      if (u["foveation"] == 3) high.push_back(u);
    ASSERT_EQ(high.size(), 2u) << "both eyes' swapchains";
    EXPECT_TRUE(high[0]["dynamic"]);
    EXPECT_EQ(high[0]["verticalOffset"], 0);
    // Two seconds of 72 Hz frames after the scene's first, applied before the next frame.
    EXPECT_GE(high[0]["frame"].get<int>(), 144);
    EXPECT_LE(high[0]["frame"].get<int>(), 147);
    EXPECT_EQ(updates.front()["foveation"], 0) << "off until then";
  }
}

TEST(HeadsetDeviceSettings, TheTargetFrameRatePicksTheNearestRefreshRateOffered) {
  struct Case {
    std::vector<float> offered;
    float expected;  // for the game's 60 frames per second
  } cases[] = {{{72, 90, 120}, 72}, {{90, 60, 72}, 60}, {{50, 90}, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    HeadsetRun run;
    run.script["refreshRates"] = c.offered;
    run.at(20)["exit"] = true;
    run.play();
    ASSERT_EQ(run.summary.startError, "");
    const std::vector<Json> asked = run.with("refreshRate");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["refreshRate"].get<float>(), c.expected);
  }
}

}  // namespace
}  // namespace tf
