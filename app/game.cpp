#include "app/game.h"

#include <chrono>
#include <iomanip>
#include <ostream>

#include "app/game_log.h"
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
#include "engine/render_gl/game_window.h"
#include "engine/render_gl/offscreen_renderer.h"
#include "engine/data/content.h"
#include "engine/data/scene_file.h"
#include "engine/settings/settings.h"

namespace tf {

namespace {

constexpr double kGameTimeCap = 4 * 3600;  // s: a run that has not quit by then has gone wrong
constexpr const char* kController = "/Player/CenterEyeAnchor";
constexpr int kMixRate = 48000;  // frames per second of a written mix
constexpr size_t kGameScene = 1;

}  // namespace

void loadGame(World& world, const GameOptions& o) {
  const BuildList list = readBuildList(defaultBuildList());
  loadAssets(world, list);
  auto scenes = loadScenes(world, list);
  if (o.quick && scenes.size() > kGameScene)
    setSceneField(*scenes[kGameScene], kController, "InZoneSpawn", 0, "MaxEnergyTime", kQuickEnergyTime, world.assets());
  world.setBuildList({scenes.begin(), scenes.end()});
}

GameSummary playHeadless(const GameOptions& o, std::ostream& progress) {
  registerAllTypes();
  World world(WorldOptions{.seed = o.seed, .dataDir = o.dataDir});
  const GameLog log(world, o.verbose);
  Autoplay autoplay(world, AutoplaySettings{.matches = o.matches});
  Backends backends;
  backends.input = autoplay.makeInputBackend();
  backends.headset = autoplay.makeHeadsetBackend();
  backends.userName = o.userName;
  RunRecording recording(world, o);
  recording.wrap(backends);
  backends.online = makeBoardBackend(world, o, recording, true);
  std::string audioError;
  SoundFileWriter mix;  // outlives the run: the mix writes into it until the end
  if (!o.audioOut.empty()) {
    if (!o.verbose) quietSoundLibraries();
    audioError = mix.open(o.audioOut, kMixRate, OpenAlLoopback::kChannels);
    if (audioError.empty())
      backends.audio = makeOpenAlLoopbackBackend(
          world, {.sampleRate = kMixRate, .mix = [&mix](std::span<const float> block) { mix.write(block); }});
    if (!backends.audio && audioError.empty()) audioError = "the loopback device is not available";
  }
  installHeadlessSystems(world, std::move(backends));
  auto& record = world.addSystem(std::make_unique<MatchRecord>(
      MatchRecordOptions{.progress = &progress, .progressInPlace = o.progressInPlace}));
  recording.follow(record);
  std::unique_ptr<OffscreenRenderer> picture;
  if (!o.screenshot.empty()) {
    try {
      picture = std::make_unique<OffscreenRenderer>(o.screenshotWidth, o.screenshotHeight);
    } catch (const std::exception& e) {
      GameSummary summary;
      summary.screenshotError = e.what();
      return summary;
    }
  }
  loadGame(world, o);

  world.openScene(0);
  std::string screenshotError;
  while (!world.quitRequested() && world.time().clock < kGameTimeCap) {
    const auto started = std::chrono::steady_clock::now();
    world.step(o.frameTime);
    if (o.onFrame) o.onFrame(world, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (picture && world.time().clock >= o.screenshotAt) {
      if (!picture->capture(world, o.screenshot)) screenshotError = "could not write " + o.screenshot;
      break;
    }
  }
  const bool quitCleanly = (world.quitRequested() && autoplay.quitClicked()) || picture;
  world.notifyQuit();  // the profile is written here
  GameSummary summary = summarize(world, record);
  summary.quitCleanly = quitCleanly;
  summary.screenshotError = screenshotError;
  summary.logPath = log.path();
  summary.audioError = audioError;
  if (!o.audioOut.empty() && summary.audioError.empty()) summary.audioError = mix.finish();
  summary.recordError = recording.finish();
  return summary;
}

GameSummary playInWindow(const GameOptions& o, std::ostream& messages) {
  GameSummary summary;
  registerAllTypes();
  World world(WorldOptions{.seed = o.seed, .dataDir = o.dataDir});
  const GameLog log(world, o.verbose);
  summary.logPath = log.path();
  loadGame(world, o);  // before the window: content that does not load opens none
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
  if (!o.verbose) quietSoundLibraries();
  backends.audio = makeOpenAlDeviceBackend(world.log());
  if (dynamic_cast<HeadlessAudio*>(backends.audio.get())) messages << "tidefire: no sound device; playing in silence\n";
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
  summary.logPath = log.path();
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
