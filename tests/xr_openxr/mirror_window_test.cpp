// A runtime that takes no EGL context: the game draws in the GLX context of a desktop window
// (here on an Xvfb display of the test's own) and hands it over through the Xlib binding.
#include <algorithm>
#include <fstream>
#include <iterator>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "tests/testing/xvfb.h"
#include "tests/xr_openxr/headset_fixture.h"

namespace tf {
namespace {

using testing::HeadsetRun;

TEST(HeadsetMirrorWindow, WithoutEglTheRuntimeGetsTheWindowsGlxContextAndTheEyesAreDrawn) {
  testing::Xvfb server;
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb to open a window on";
  const testing::DisplayFor display(server);
  HeadsetRun run;
  run.script["egl"] = false;
  run.at(10)["capture"] = true;
  run.at(30)["exit"] = true;
  {
#if defined(__SANITIZE_ADDRESS__)
    // Mesa's GLX driver and D-Bus under SDL keep a little after the window has gone; the same
    // code on EGL is watched for leaks by every other test here.
    const __lsan::ScopedDisabler libraries;
#endif
    run.play();
  }
  ASSERT_EQ(run.summary.startError, "");
  ASSERT_FALSE(run.with("session").empty());
  EXPECT_EQ(run.with("session").front()["binding"], "xlib");
  EXPECT_GE(run.with("submitted").size(), 29u);
  int pictures = 0;
  for (const Json& f : run.with("submitted"))
    if (f.contains("views") && f["views"][0].contains("picture")) {
      ++pictures;
      std::ifstream in(f["views"][0]["picture"]["file"].get<std::string>(), std::ios::binary);
      std::vector<char> rgba{std::istreambuf_iterator<char>(in), {}};
      ASSERT_FALSE(rgba.empty());
      EXPECT_NE(std::count(rgba.begin(), rgba.end(), rgba[0]), static_cast<long>(rgba.size()))
          << "a picture, not a blank";
    }
  EXPECT_EQ(pictures, 1);
}

}  // namespace
}  // namespace tf
