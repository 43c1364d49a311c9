/*
 * Plays a whole run without a window and reports on it. playHeadless() builds the world, hands it
 * the autoplay player's input through a set of backends, adds the optional sound, replay and
 * picture outputs, and steps frames until the game quits, the picture is taken or a time cap is
 * reached. The results and every output's error text are gathered in a GameSummary, which
 * printSummary() turns into lines and runSucceeded() into a yes or no. The order of the set-up
 * matters, since the backends are moved into the world before the first scene opens.
 */
#include "app/game.h"

#include <chrono>
#include <iomanip>
#include <ostream>

#include "app/backend_modules.h"
#include "app/game_world.h"
#include "app/match_record.h"
#include "app/run_recording.h"
#include "app/setup.h"
#include "engine/autoplay/autoplay.h"
#include "engine/data/content.h"
#include "engine/data/scene_file.h"

namespace tf {

namespace {

constexpr double kGameTimeCap = 4 * 3600;  // s: a run that has not quit by then has gone wrong

// Steps the world until the game quits (or the picture is taken); why the picture was not written.
std::string playFrames(World& world, const GameOptions& o, const PictureWriter& picture) {
  // The clock is game time, so the cap of 14400 s does not depend on how fast the machine is. A
  // run stopped by it has no quit request.
  while (!world.quitRequested() && world.time().clock < kGameTimeCap) {
    const auto started = std::chrono::steady_clock::now();
    world.step(o.frameTime);
    // The time is taken before onFrame is called and before a picture is drawn, so a frame's cost
    // covers world.step() alone.
    if (o.onFrame) o.onFrame(world, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (picture && world.time().clock >= o.screenshotAt)
      return picture(world, o.screenshot) ? std::string() : "could not write " + o.screenshot;
  }
  return {};
}

}  // namespace

// The world is declared before the player, the recording and the mix that are given it, so it is
// destroyed after them.
GameSummary playHeadless(const GameOptions& o, std::ostream& progress) {
  GameWorld game(o);
  World& world = game.world();
  Autoplay autoplay(world, AutoplaySettings{.matches = o.matches});
  Backends backends;
  backends.input = autoplay.makeInputBackend();
  backends.headset = autoplay.makeHeadsetBackend();
  backends.userName = o.userName;
  RunRecording recording(world, o);
  // The input, headset and user name are set before the recording wraps the backends; the online
  // backend comes later and is given the recording itself.
  recording.wrap(backends);
  backends.online = makeBoardBackend(world, o, recording, true);
  std::unique_ptr<MixFile> mix;
  // openMixFile() puts its device into backends.audio, so it must run before the backends are
  // moved away below.
  if (!o.audioOut.empty()) mix = soundModule().openMixFile(world, o.audioOut, o.verbose, backends);
  installHeadlessSystems(world, std::move(backends));
  // The world owns the system; this reference is used by the recording and again for the summary
  // after the run.
  auto& record = world.addSystem(
      std::make_unique<MatchRecord>(MatchRecordOptions{.progress = &progress, .progressInPlace = o.progressInPlace}));
  recording.follow(record);
  PictureWriter picture;
  try {
    if (!o.screenshot.empty()) picture = windowModule().openPicture(o.screenshotWidth, o.screenshotHeight);
  } catch (const ModuleError&) {
    // ModuleError is itself a std::exception, so it must be caught first or the handler below
    // would turn it into a summary.
    throw;  // the run cannot be played as asked: one line, and no summary
  } catch (const std::exception& e) {
    // Nothing has been played yet: the summary carries only the reason, and quitCleanly stays
    // false.
    GameSummary summary;
    summary.screenshotError = e.what();
    return summary;
  }

  world.openScene(0);
  const std::string screenshotError = playFrames(world, o, picture);
  // A picture run stops at its frame without the quit button, so having a picture writer counts
  // instead. Otherwise both the game's quit request and the player's click are needed.
  const bool quitCleanly = (world.quitRequested() && autoplay.quitClicked()) || picture != nullptr;
  world.notifyQuit();  // the profile is written here
  GameSummary summary = summarize(world, record);
  summary.quitCleanly = quitCleanly;
  summary.screenshotError = screenshotError;
  summary.logPath = game.logPath();
  if (mix) summary.audioError = mix->finish();
  summary.recordError = recording.finish();
  return summary;
}

// Problems get a line only when there is one. Match times are rounded to a tenth, so 61.27 prints
// as 61.3 s, and matches are numbered from 1.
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

// Scene errors are printed in the summary but do not fail the run. A new kind of output error has
// to be added here to affect the result.
bool runSucceeded(const GameSummary& s) {
  return s.startError.empty() && s.screenshotError.empty() && s.audioError.empty() && s.profileError.empty() &&
         s.recordError.empty() && s.quitCleanly;
}

}  // namespace tf
