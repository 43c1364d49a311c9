// tidefire-window.so: desktop play in a window, and the offscreen picture of a screenshot.
#include <ostream>

#include "app/backend_modules.h"
#include "app/game_world.h"
#include "app/match_record.h"
#include "app/run_recording.h"
#include "app/setup.h"
#include "app/window_settings.h"
#include "engine/render_gl/game_window.h"
#include "engine/render_gl/offscreen_renderer.h"
#include "engine/settings/settings.h"

namespace tf {

namespace {

// Plays one whole session and reports it. If no window can be made, it returns early with
// startError and the log path, before any system is added or scene opened.
GameSummary playInWindow(const GameOptions& o, std::ostream& messages) {
  GameSummary summary;
  GameWorld game(o);  // before the window: content that does not load opens none
  World& world = game.world();
  summary.logPath = game.logPath();
  std::unique_ptr<GameWindow> window;
  try {
    window = std::make_unique<GameWindow>();
  } catch (const std::exception& e) {
    summary.startError = e.what();
    return summary;
  }
  Backends backends;
  backends.input = window->inputBackend();
  backends.headset = window->headsetBackend();
  backends.userName = o.userName;
  backends.audio = soundModule().openPlayersSound(world, o.verbose, messages);
  // Taken before the backends are moved away. Moving the unique_ptr leaves the object where it is,
  // so WindowSettings can use this reference while the world's audio system owns it.
  AudioBackend& sound = *backends.audio;
  backends.realTime = true;
  RunRecording recording(world, o);
  // Wrapping comes once input, headset and sound are filled in; the online backend is made
  // afterwards, with the recording passed to it.
  recording.wrap(backends);
  backends.online = makeBoardBackend(world, o, recording, false);
  installHeadlessSystems(world, std::move(backends));
  if (const std::string& error = Settings::of(world).readError(); !error.empty())
    messages << "tidefire: " << error << "; playing with the default settings\n";
  world.addSystem(std::make_unique<WindowSettings>(*window, sound));
  auto& record = world.addSystem(std::make_unique<MatchRecord>(MatchRecordOptions{.matchLimit = o.matches}));
  recording.follow(record);
  world.openScene(0);
  window->run(world);
  world.notifyQuit();  // the profile is written here
  // This assignment replaces the whole summary, including the log path set at the start, so the
  // remaining fields must be filled in after it.
  summary = summarize(world, record);
  summary.quitCleanly = true;  // the player's own way out, whichever it was
  summary.recordError = recording.finish();
  summary.logPath = game.logPath();
  return summary;
}

PictureWriter openPicture(int width, int height) {
  // The returned writer shares ownership of the renderer, so one renderer serves each picture and
  // lives as long as the last copy of the writer.
  auto picture = std::make_shared<OffscreenRenderer>(width, height);
  return [picture](World& world, const std::string& pngPath) { return picture->capture(world, pngPath); };
}

constexpr WindowModule kWindow{
    .displayAvailable = GameWindow::displayAvailable, .playInWindow = playInWindow, .openPicture = openPicture};

}  // namespace

}  // namespace tf

// Points to a constant inside this library, so it is valid only while the library stays loaded.
const tf::WindowModule* tidefire_window_module() { return &tf::kWindow; }
