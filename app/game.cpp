#include "app/game.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <ostream>

#include "app/setup.h"
#include "engine/audio_openal/openal_loopback.h"
#include "engine/audio_openal/wav_writer.h"
#include "engine/audio_openal/openal_device.h"
#include "engine/autoplay/autoplay.h"
#include "engine/render_gl/game_window.h"
#include "engine/render_gl/offscreen_renderer.h"
#include "engine/data/content.h"
#include "engine/data/scene_file.h"
#include "engine/ui/text.h"
#include "engine/ui/text3d.h"
#include "match/in_zone_spawn.h"
#include "scores/save_system.h"

namespace tf {

namespace {

constexpr double kGameTimeCap = 4 * 3600;   // s: a run that has not quit by then has gone wrong
constexpr double kProgressEvery = 10;       // s of game time between progress lines
constexpr const char* kController = "/Player/CenterEyeAnchor";
constexpr int kMixRate = 48000;             // frames per second of a written mix
constexpr const char* kLeaderboard = "Leaderboard";  // the menu's panel of leaderboard rows

// Hits in the match so far: every completed goal (10, 20, 30 ...) plus those towards the current one.
int matchHits(const InZoneSpawn& c) { return 5 * c.k * (c.k - 1) + c.NumKills; }

void collectTexts(const Transform& t, std::vector<std::string>& out) {
  for (auto& c : t.object().components()) {
    if (c->removed()) continue;
    if (auto* text = dynamic_cast<const Text*>(c.get())) out.push_back(text->text);
    if (auto* text = dynamic_cast<const Text3D*>(c.get())) out.push_back(text->text);
  }
  for (const Transform* child : t.children()) collectTexts(*child, out);
}

int bestInProfile(World& world) { return SaveSystem::of(world).GetInt(u"cubeCount"); }

}  // namespace

bool parseGameOptions(const std::vector<std::string>& args, GameOptions& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return error = a + " expects a value", false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless" || a == "--autoplay") continue;
    if (a == "--quick") {
      o.quick = true;
    } else if (a == "--matches" || a == "--seed") {
      if (!value(v)) return false;
      uint64_t n = 0;
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (ec != std::errc() || end != v.data() + v.size() || (a == "--matches" && (n < 1 || n > 1000)))
        return error = a + " expects a whole number" + (a == "--matches" ? " from 1 to 1000" : ""), false;
      (a == "--matches" ? void(o.matches = static_cast<int>(n)) : void(o.seed = n));
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return false;
    } else if (a == "--user-name") {
      if (!value(o.userName)) return false;
    } else if (a == "--audio-out") {
      if (!value(o.audioOut)) return false;
    } else if (a == "--window") {
      o.window = true;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return false;
    } else if (a == "--at") {
      if (!value(v)) return false;
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), o.screenshotAt);
      if (ec != std::errc() || end != v.data() + v.size() || o.screenshotAt < 0)
        return error = "--at expects seconds of game time", false;
    } else if (a == "--size") {
      if (!value(v)) return false;
      const size_t x = v.find('x');
      int w = 0, h = 0;
      const bool ok = x != std::string::npos &&
                      std::from_chars(v.data(), v.data() + x, w).ptr == v.data() + x &&
                      std::from_chars(v.data() + x + 1, v.data() + v.size(), h).ptr == v.data() + v.size();
      if (!ok || w < 16 || h < 16 || w > 8192 || h > 8192) return error = "--size expects WxH, such as 1280x720", false;
      o.screenshotWidth = w;
      o.screenshotHeight = h;
    } else {
      return error = "unknown argument \"" + a + "\"", false;
    }
  }
  return true;
}

GameSummary playHeadless(const GameOptions& o, std::ostream& progress) {
  registerAllTypes();
  World world(WorldOptions{.seed = o.seed, .dataDir = o.dataDir, .logToStderr = false});
  Autoplay autoplay(world, AutoplaySettings{.matches = o.matches});
  Backends backends;
  backends.input = autoplay.makeInputBackend();
  backends.headset = autoplay.makeHeadsetBackend();
  backends.userName = o.userName;
  GameSummary summary;
  WavWriter wav;  // outlives the run: the mix writes into it until the end
  if (!o.audioOut.empty()) {
    summary.audioError = wav.open(o.audioOut, kMixRate, OpenAlLoopback::kChannels);
    if (summary.audioError.empty())
      backends.audio = makeOpenAlLoopbackBackend(
          world, {.sampleRate = kMixRate, .mix = [&wav](std::span<const float> block) { wav.write(block); }});
    if (!backends.audio && summary.audioError.empty()) summary.audioError = "the loopback device is not available";
  }
  installHeadlessSystems(world, std::move(backends));
  std::unique_ptr<OffscreenRenderer> picture;
  if (!o.screenshot.empty()) {
    try {
      picture = std::make_unique<OffscreenRenderer>(o.screenshotWidth, o.screenshotHeight);
    } catch (const std::exception& e) {
      summary.screenshotError = e.what();
      return summary;
    }
  }

  // Warnings and errors still reach the developer; the game's chatter stays in the log.
  world.log().addListener([&](const LogLine& l) {
    if (l.level != LogLevel::Info) progress << (o.progressInPlace ? "\n" : "") << l.text << '\n';
  });

  const BuildList list = readBuildList(defaultBuildList());
  loadAssets(world, list);
  auto scenes = loadScenes(world, list);
  constexpr size_t kGameScene = 1;
  if (o.quick && scenes.size() > kGameScene)
    setSceneField(*scenes[kGameScene], kController, "InZoneSpawn", 0, "MaxEnergyTime", kQuickEnergyTime, world.assets());
  world.setBuildList({scenes.begin(), scenes.end()});

  world.openScene(0);
  world.step(o.frameTime);  // the menu's set-up opens the profile
  summary.bestBefore = bestInProfile(world);

  Ref<InZoneSpawn> controller;
  bool matchOver = true;
  double nextProgress = 0;
  while (!world.quitRequested() && world.time().clock < kGameTimeCap) {
    const auto started = std::chrono::steady_clock::now();
    world.step(o.frameTime);
    if (o.onFrame) o.onFrame(world, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (picture && world.time().clock >= o.screenshotAt) {
      if (!picture->capture(world, o.screenshot)) summary.screenshotError = "could not write " + o.screenshot;
      break;
    }
    if (!controller) {
      GameObject* anchor = world.findPath(kController);
      controller = anchor ? anchor->get<InZoneSpawn>() : nullptr;
      if (controller) {
        matchOver = false;
        nextProgress = 0;
      }
    }
    InZoneSpawn* c = controller.get();
    if (!c || matchOver) continue;
    const MatchResult now{c->SpawnTime, matchHits(*c), static_cast<int>(std::floor(c->CurrentPoints))};
    if (c->game_over) {
      matchOver = true;
      summary.matches.push_back(now);
    }
    if (c->game_over || now.matchTime >= nextProgress || o.progressInPlace) {
      if (!o.progressInPlace) nextProgress = std::floor(now.matchTime / kProgressEvery) * kProgressEvery + kProgressEvery;
      progress << (o.progressInPlace ? "\r" : "") << "match " << summary.matches.size() + (c->game_over ? 0 : 1)
               << "  time " << std::fixed << std::setprecision(1) << now.matchTime << " s  energy "
               << std::max(0.0f, c->EnergyTime) << " s  hits " << now.hits << "  score " << now.score
               << (c->game_over ? "  game over" : "") << (o.progressInPlace && !c->game_over ? "   " : "\n")
               << std::flush;
    }
  }
  summary.quitCleanly = (world.quitRequested() && autoplay.quitClicked()) || picture;
  world.notifyQuit();  // the profile is written here
  summary.bestAfter = bestInProfile(world);
  // One line per row of the menu's leaderboard panel: its texts (rank, user name, score) in order.
  if (GameObject* rows = world.find(kLeaderboard))
    for (const Transform* row : rows->transform().children()) {
      std::vector<std::string> texts;
      collectTexts(*row, texts);
      std::string line;
      for (const std::string& t : texts) line += (line.empty() ? "" : "  ") + t;
      summary.leaderboardRows.push_back(line);
    }
  summary.sceneErrors = world.sceneErrors();
  summary.gameSeconds = world.time().clock;
  if (!o.audioOut.empty() && summary.audioError.empty()) summary.audioError = wav.finish();
  return summary;
}

bool playInWindow(const GameOptions& o, std::string& error) {
  if (!GameWindow::displayAvailable()) return error = "no display to open a window on", false;
  registerAllTypes();
  World world(WorldOptions{.seed = o.seed, .dataDir = o.dataDir, .logToStderr = true});
  std::unique_ptr<GameWindow> window;
  try {
    window = std::make_unique<GameWindow>();
  } catch (const std::exception& e) {
    return error = e.what(), false;
  }
  Backends backends;
  backends.input = window->inputBackend();
  backends.headset = window->headsetBackend();
  backends.userName = o.userName;
  backends.audio = makeOpenAlDeviceBackend(world.log());
  backends.realTime = true;
  installHeadlessSystems(world, std::move(backends));
  try {
    loadContent(world, defaultBuildList());
  } catch (const std::exception& e) {
    return error = e.what(), false;
  }
  world.openScene(0);
  window->run(world);
  world.notifyQuit();  // the profile is written here
  return true;
}

void printSummary(const GameSummary& s, std::ostream& out) {
  if (!s.screenshotError.empty()) out << "the picture was not written: " << s.screenshotError << '\n';
  for (size_t i = 0; i < s.matches.size(); ++i)
    out << "match " << i + 1 << ": " << std::fixed << std::setprecision(1) << s.matches[i].matchTime << " s, "
        << s.matches[i].hits << " hits, score " << s.matches[i].score << '\n';
  out << "best score: " << s.bestBefore << " before, " << s.bestAfter << " after\n";
  out << "leaderboard:\n";
  for (const std::string& row : s.leaderboardRows) out << "  " << row << '\n';
  if (!s.audioError.empty()) out << "the mix was not written: " << s.audioError << '\n';
  if (!s.quitCleanly) out << "the run did not end through the quit button\n";
  if (s.sceneErrors) out << s.sceneErrors << " scene errors (see the log lines above)\n";
}

}  // namespace tf
