// The player's settings in a real window, on an Xvfb display of the test's own: F11 switches
// fullscreen and keeps it in the settings file, and a change of the settings reaches the controls
// and the sound.
#include "app/window_settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/audio/audio_backend.h"
#include "engine/core/world.h"
#include "engine/render_gl/game_window.h"
#include "engine/settings/settings.h"
#include "engine/settings/settings_file.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

// An X server on a display number it picks itself, stopped by its own pid.
class Xvfb {
 public:
  Xvfb() {
    int ready[2];
    if (access("/usr/bin/Xvfb", X_OK) != 0 || pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      const std::string fd = std::to_string(ready[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x900x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    char number[16] = {};
    const ssize_t got = pid_ > 0 ? read(ready[0], number, sizeof number - 1) : -1;
    close(ready[0]);
    if (got > 0) display_ = ":" + std::string(number, static_cast<size_t>(got - (number[got - 1] == '\n')));
  }
  ~Xvfb() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// DISPLAY names the server while it lives, and is what it was again after.
struct DisplayFor {
  explicit DisplayFor(const Xvfb& server) {
    if (const char* before = std::getenv("DISPLAY")) previous = before;
    setenv("DISPLAY", server.display().c_str(), 1);
  }
  ~DisplayFor() {
    if (previous) setenv("DISPLAY", previous->c_str(), 1);
    else unsetenv("DISPLAY");
  }
  std::optional<std::string> previous;
};

// Keeps the volumes it is given.
struct VolumeLog : AudioBackend {
  std::optional<SoundVolumes> volumes;
  void playOneShot(const AudioSource&, const AudioClip&, float) override {}
  void play(const AudioSource&) override {}
  void stop(const AudioSource&) override {}
  void pause(const AudioSource&) override {}
  void unpause(const AudioSource&) override {}
  void release(const AudioSource&) override {}
  void present(const AudioListener&, const std::vector<AudioSource*>&) override {}
  void setVolumes(const SoundVolumes& v) override { volumes = v; }
};

SDL_Event keyDown(SDL_Keycode sym) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  return e;
}

TEST(WindowSettings, F11IsKeptForTheNextStartAndChangesReachControlsAndSound) {
  Xvfb server;
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb to open a window on";
  const DisplayFor display(server);
  const fs::path dir = fs::temp_directory_path() / ("tidefire-window-settings-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  {
    std::unique_ptr<GameWindow> window;
    try {
      window = std::make_unique<GameWindow>();
    } catch (const std::exception& e) {
      GTEST_SKIP() << "no OpenGL window on Xvfb: " << e.what();
    }
    World world(WorldOptions{.dataDir = dir.string(), .logToStderr = false});
    VolumeLog sound;
    world.addSystem(std::make_unique<WindowSettings>(*window, sound));
    world.step(1.0f / 60);
    ASSERT_TRUE(sound.volumes) << "the settings are in force from the first frame";
    EXPECT_FALSE(window->fullscreen());

    window->controls().handle(keyDown(SDLK_F11));
    world.step(1.0f / 60);
    EXPECT_TRUE(window->fullscreen());
    EXPECT_TRUE(Settings::of(world).current().fullscreen);
    EXPECT_TRUE(readSettingsFile(Settings::of(world).path()).settings.fullscreen) << "kept for the next start";

    PlayerSettings next = Settings::of(world).current();
    next.musicVolume = 0.3f;
    next.mouseSensitivity = 2;
    Settings::of(world).change(next);
    world.step(1.0f / 60);
    EXPECT_FLOAT_EQ(sound.volumes->music, 0.3f);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.xrel = 100;
    window->controls().handle(move);
    EXPECT_FLOAT_EQ(window->controls().yaw(), 100 * DesktopControls::kDegreesPerPixel * 2);
  }
  {
    // The next start opens fullscreen.
    GameWindow window;
    World world(WorldOptions{.dataDir = dir.string(), .logToStderr = false});
    VolumeLog sound;
    world.addSystem(std::make_unique<WindowSettings>(window, sound));
    world.step(1.0f / 60);
    EXPECT_TRUE(window.fullscreen());
    EXPECT_FLOAT_EQ(sound.volumes->music, 0.3f);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tf
