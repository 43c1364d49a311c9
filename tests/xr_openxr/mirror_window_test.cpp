// A runtime that takes no EGL context: the game draws in the GLX context of a desktop window
// (here on an Xvfb display of the test's own) and hands it over through the Xlib binding.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/xr_openxr/headset_fixture.h"

extern char** environ;

namespace tf {
namespace {

using testing::HeadsetRun;

// An X server of the test's own on the first free display number; stopped by its pid.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    for (int n = 90; n < 140 && !pid_; ++n) {
      if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
          std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
        continue;
      name_ = ":" + std::to_string(n);
      std::string screen = "1024x768x24";
      const char* args[] = {"Xvfb", name_.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
      if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(args), environ) != 0) pid_ = 0;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (pid_ && !std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~VirtualDisplay() {
    if (!pid_) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool up() const { return pid_ != 0; }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = 0;
  std::string name_;
};

TEST(HeadsetMirrorWindow, WithoutEglTheRuntimeGetsTheWindowsGlxContextAndTheEyesAreDrawn) {
  VirtualDisplay display;
  if (!display.up()) GTEST_SKIP() << "no Xvfb to open a window on";
  setenv("DISPLAY", display.name().c_str(), 1);
  HeadsetRun run;
  run.script["egl"] = false;
  run.at(10)["capture"] = true;
  run.at(30)["exit"] = true;
  run.play();
  unsetenv("DISPLAY");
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
      EXPECT_NE(std::count(rgba.begin(), rgba.end(), rgba[0]), static_cast<long>(rgba.size())) << "a picture, not a blank";
    }
  EXPECT_EQ(pictures, 1);
}

}  // namespace
}  // namespace tf
