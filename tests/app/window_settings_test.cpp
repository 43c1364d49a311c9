// The player's settings in a real window, on an Xvfb display of the test's own: F11 and Alt+Enter
// switch the window as the X server sees it and keep it in the settings file for the next start,
// and a change of the settings reaches the controls and the sound.
#include "app/window_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "engine/audio/audio_backend.h"
#include "engine/core/world.h"
#include "engine/render_gl/game_window.h"
#include "engine/settings/settings.h"
#include "engine/settings/settings_file.h"
#include "tests/testing/window_events.h"
#include "tests/testing/x_client.h"
#include "tests/testing/xvfb.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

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

// A few frames of the window, as it plays them: the events, the world, the picture.
void frames(GameWindow& window, World& world) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(window.frame(world, 1.0f / 60));
}

TEST(WindowSettings, F11AndAltEnterReachTheWindowAndAreKeptForTheNextStart) {
  testing::Xvfb server;
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb to open a window on";
  const testing::DisplayFor display(server);
  testing::XClient x;
  ASSERT_TRUE(x.ok());
  // The window's size as the X server has it.
  auto onScreen = [&x] { return x.windowSize(x.windowNamed("Tidefire")); };
  const testing::XClient::Size windowed{1280, 720}, fullscreen = x.screenSize();
  ASSERT_NE(fullscreen, windowed) << "the test's screen is larger than the window";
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
    frames(*window, world);
    ASSERT_TRUE(sound.volumes) << "the settings are in force from the first frame";
    EXPECT_FALSE(window->fullscreen());

    EXPECT_EQ(onScreen(), windowed);

    window->controls().handle(testing::key(SDLK_F11));
    frames(*window, world);
    EXPECT_TRUE(window->fullscreen());
    EXPECT_EQ(onScreen(), fullscreen) << "F11 fills the screen";
    EXPECT_TRUE(Settings::of(world).current().fullscreen);
    EXPECT_TRUE(readSettingsFile(Settings::of(world).path()).settings.fullscreen) << "kept for the next start";

    const SDL_Event altEnter = testing::key(SDLK_RETURN, true, KMOD_LALT);
    window->controls().handle(altEnter);
    frames(*window, world);
    EXPECT_EQ(onScreen(), windowed) << "Alt+Enter goes back to the window";
    EXPECT_FALSE(readSettingsFile(Settings::of(world).path()).settings.fullscreen);
    window->controls().handle(altEnter);
    frames(*window, world);
    EXPECT_EQ(onScreen(), fullscreen) << "and fills the screen again";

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
    frames(window, world);
    EXPECT_TRUE(window.fullscreen());
    EXPECT_EQ(onScreen(), fullscreen) << "the next start fills the screen";
    EXPECT_FLOAT_EQ(sound.volumes->music, 0.3f);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tf
