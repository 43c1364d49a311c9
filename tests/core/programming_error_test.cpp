// World::guarded tells the scene's faults from ours: a scene error is logged and the frame goes
// on; a programming error stops a debug or test run, and a release build logs it as one.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <stdexcept>
#include <vector>

#include "engine/core/check.h"
#include "engine/core/world.h"

namespace tf {
namespace {

constexpr float kDt = 1.0f / 72.0f;

struct OutOfRange : Component {
  int frames = 0;
  void everyFrame() override {
    ++frames;
    std::vector<int> none;
    (void)none.at(3);
  }
};

struct BrokenPromise : Component {
  void everyFrame() override { TF_CHECK(false, "the promise of this test"); }
};

World makeWorld() { return World(WorldOptions{.seed = 7, .dataDir = "/tmp", .logToStderr = false}); }

// Runs `fn` with TIDEFIRE_STRICT set to `value`, as a player's release build or a test run.
template <class F>
void withStrict(const char* value, F fn) {
  const char* before = getenv("TIDEFIRE_STRICT");
  const std::string kept = before ? before : "";
  setenv("TIDEFIRE_STRICT", value, 1);
  fn();
  if (before)
    setenv("TIDEFIRE_STRICT", kept.c_str(), 1);
  else
    unsetenv("TIDEFIRE_STRICT");
}

TEST(ProgrammingErrorDeathTest, StopsATestRunWithTheComponentHandlerAndKind) {
  withStrict("1", [] {
    World w = makeWorld();
    w.createObject("Thing").add<OutOfRange>();
    EXPECT_DEATH(w.step(kDt), "programming error in Component on /Thing \\(every frame\\): std::out_of_range");
  });
  withStrict("1", [] {
    World w = makeWorld();
    w.createObject("Thing").add<BrokenPromise>();
    EXPECT_DEATH(w.step(kDt), "programming_error_test.cpp:[0-9]+: the promise of this test");
  });
}

TEST(ProgrammingError, AReleaseBuildLogsItAsOneAndTheFrameGoesOn) {
  withStrict("0", [] {
    if (programmingErrorsStop()) GTEST_SKIP() << "a debug build always stops";
    World w = makeWorld();
    w.log().setCapture(true);
    auto& broken = w.createObject("Thing").add<OutOfRange>();
    w.step(kDt);
    w.step(kDt);
    EXPECT_EQ(broken.frames, 2) << "the frame goes on";
    EXPECT_EQ(w.sceneErrors(), 0) << "not a fault of the scene";
    ASSERT_FALSE(w.log().captured().empty());
    EXPECT_EQ(w.log().captured().back().text.rfind(
                  "programming error: Component on /Thing (every frame): std::out_of_range: ", 0),
              0u)
        << w.log().captured().back().text;
  });
}

}  // namespace
}  // namespace tf
