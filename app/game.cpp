#include "app/game.h"

#include <chrono>
#include <iomanip>
#include <ostream>

#include "app/game_world.h"
#include "app/match_record.h"
#include "app/run_recording.h"
#include "app/setup.h"
#include "app/window_settings.h"
#include "engine/audio/headless_audio.h"
#include "engine/audio_openal/openal_device.h"
#include "engine/audio_openal/openal_loopback.h"
#include "engine/audio_openal/quiet_sound_libraries.h"
#include "engine/audio_openal/sound_file_writer.h"
#include "engine/autoplay/autoplay.h"
#include "engine/data/content.h"
#include "engine/data/scene_file.h"
#include "engine/render_gl/game_window.h"
#include "engine/render_gl/offscreen_renderer.h"
#include "engine/settings/settings.h"

namespace tf {

namespace {

constexpr double kGameTimeCap = 4 * 3600;  // s: a run that has not quit by then has gone wrong
constexpr int kMixRate = 48000;            // frames per second of a written mix

// The run's sound written to --audio-out through OpenAL Soft's loopback device. Outlives the
// run: the mix writes into it until the end.
struct WrittenMix {
  SoundFileWriter file;
  std::string error;  // why the mix is not being written

  void open(World& world, const GameOptions& o, Backends& backends) {
    if (o.audioOut.empty()) return;
    if (!o.verbose) quietSoundLibraries();
    error = file.open(o.audioOut, kMixRate, OpenAlLoopback::kChannels);
    if (error.empty())
      backends.audio = makeOpenAlLoopbackBackend(
          world, {.sampleRate = kMixRate, .mix = [this](std::span<const float> block) { file.write(block); }});
    if (!backends.audio && error.empty()) error = "the loopback device is not available";
  }
  std::string finish(const GameOptions& o) { return !o.audioOut.empty() && error.empty() ? file.finish() : error; }
};

// The offscreen picture of --screenshot; none without it. Throws when it cannot be drawn.
std::unique_ptr<OffscreenRenderer> openPicture(const GameOptions& o) {
  if (o.screenshot.empty()) return nullptr;
  return std::make_unique<OffscreenRenderer>(o.screenshotWidth, o.screenshotHeight);
}

// Steps the world until the game quits (or the picture is taken); why the picture was not written.
std::string playFrames(World& world, const GameOptions& o, OffscreenRenderer* picture) {
  while (!world.quitRequested() && world.time().clock < kGameTimeCap) {
    const auto started = std::chrono::steady_clock::now();
    world.step(o.frameTime);
    if (o.onFrame) o.onFrame(world, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (picture && world.time().clock >= o.screenshotAt)
      return picture->capture(world, o.screenshot) ? std::string() : "could not write " + o.screenshot;
  }
  return {};
}

}  // namespace

GameSummary playHeadless(const GameOptions& o, std::ostream& progress) {
  GameWorld game(o);
  World& world = game.world();
  Autoplay autoplay(world, AutoplaySettings{.matches = o.matches});
  Backends backends;
  backends.input = autoplay.makeInputBackend();
  backends.headset = autoplay.makeHeadsetBackend();
  backends.userName = o.userName;
  RunRecording recording(world, o);
  recording.wrap(backends);
  backends.online = makeBoardBackend(world, o, recording, true);
  WrittenMix mix;
  mix.open(world, o, backends);
  installHeadlessSystems(world, std::move(backends));
  auto& record = world.addSystem(
      std::make_unique<MatchRecord>(MatchRecordOptions{.progress = &progress, .progressInPlace = o.progressInPlace}));
  recording.follow(record);
  std::unique_ptr<OffscreenRenderer> picture;
  try {
    picture = openPicture(o);
  } catch (const std::exception& e) {
    GameSummary summary;
    summary.screenshotError = e.what();
    return summary;
  }

  world.openScene(0);
  const std::string screenshotError = playFrames(world, o, picture.get());
  const bool quitCleanly = (world.quitRequested() && autoplay.quitClicked()) || picture;
  world.notifyQuit();  // the profile is written here
  GameSummary summary = summarize(world, record);
  summary.quitCleanly = quitCleanly;
  summary.screenshotError = screenshotError;
  summary.logPath = game.logPath();
  summary.audioError = mix.finish(o);
  summary.recordError = recording.finish();
  return summary;
}

std::unique_ptr<AudioBackend> openPlayersSound(World& world, bool verbose, std::ostream& messages) {
  if (!verbose) quietSoundLibraries();
  std::unique_ptr<AudioBackend> sound = makeOpenAlDeviceBackend(world.log());
  if (dynamic_cast<HeadlessAudio*>(sound.get())) messages << "tidefire: no sound device; playing in silence\n";
  return sound;
}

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
  backends.audio = openPlayersSound(world, o.verbose, messages);
  AudioBackend& sound = *backends.audio;
  backends.realTime = true;
  RunRecording recording(world, o);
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
  summary = summarize(world, record);
  summary.quitCleanly = true;  // the player's own way out, whichever it was
  summary.recordError = recording.finish();
  summary.logPath = game.logPath();
  return summary;
}

void printSummary(const GameSummary& s, std::ostream& out) {
  if (!s.screenshotError.empty()) out << "the picture was not written: " << s.screenshotError << '\n';
  for (size_t i = 0; i < s.matches.size(); ++i)
    out << "match " << i + 1 << ": " << std::fixed << std::setprecision(1) << s.matches[i].matchTime << " s, "
        << s.matches[i].hits << " hits, score " << s.matches[i].score << '\n';
  if (s.profileError.empty())
    out << "best score: " << s.bestBefore << " before, " << s.bestAfter << " after\n";
  else  // what is not on the disk is no best: the next run would not find it
    out << "best score: " << s.bestBefore << " before; the profile could not be saved, so no new best is kept ("
        << s.profileError << ")\n";
  if (!s.leaderboardRows.empty()) {
    out << "leaderboard:\n";
    for (const std::string& row : s.leaderboardRows) out << "  " << row << '\n';
  }
  if (!s.audioError.empty()) out << "the mix was not written: " << s.audioError << '\n';
  if (!s.recordError.empty()) out << "the replay was not written: " << s.recordError << '\n';
  if (!s.quitCleanly) out << "the run did not end through the quit button\n";
  if (s.sceneErrors)
    out << s.sceneErrors << " scene errors (see " << (s.logPath.empty() ? "the log lines above" : s.logPath) << ")\n";
}

bool runSucceeded(const GameSummary& s) {
  return s.startError.empty() && s.screenshotError.empty() && s.audioError.empty() && s.profileError.empty() &&
         s.recordError.empty() && s.quitCleanly;
}

}  // namespace tf
