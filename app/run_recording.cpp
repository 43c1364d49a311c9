/*
 * Decides whether a run is recorded and hands out its replay. Without a record file or a score
 * server there is no Recording, and wrap, replaySoFar and finish then do nothing or return
 * something empty. Otherwise the run's input and headset pass through the recording, and the score
 * is taken from the followed match record whenever a replay is asked for.
 */
#include "app/run_recording.h"

#include "app/backend_modules.h"
#include "app/build_id.h"
#include "app/match_record.h"
#include "engine/online/board_online_backend.h"
#include "engine/settings/settings.h"

namespace tf {

std::string boardUrlOf(World& world, const GameOptions& o) {
  return o.boardUrl.empty() ? Settings::of(world).current().boardUrl : o.boardUrl;
}

RunRecording::RunRecording(World& world, const GameOptions& o) : file_(o.recordFile) {
  if (o.recordFile.empty() && boardUrlOf(world, o).empty()) return;
  Replay header;
  header.buildId = kBuildId;
  header.seed = o.seed;
  header.quick = o.quick;
  recording_ = std::make_unique<Recording>(world, std::move(header));
}

void RunRecording::wrap(Backends& b) {
  if (!recording_) return;
  // A run that brought no input or headset backend gets a scripted one, so there is something to
  // wrap.
  b.input = recording_->wrap(b.input ? std::move(b.input) : std::make_unique<ScriptedInput>());
  b.headset = recording_->wrap(b.headset ? std::move(b.headset) : std::make_unique<ScriptedHeadset>());
}

int64_t RunRecording::score() const {
  return record_ && !record_->matches().empty() ? record_->matches().back().score : -1;
}

std::function<std::string()> RunRecording::replaySoFar() {
  if (!recording_) return nullptr;
  // Set before the snapshot is taken, so the replay carries the score of the last match ended by
  // now.
  recording_->setScore(score());
  return [run = recording_->snapshot()] { return encodeReplay(run.replay()); };
}

std::string RunRecording::finish() {
  // A run recorded only for a score server has no file to write.
  if (!recording_ || file_.empty()) return {};
  recording_->setScore(score());
  try {
    writeReplayFile(file_, recording_->replay());
  } catch (const ReplayError& e) {
    return e.what();
  }
  return {};
}

std::unique_ptr<OnlineBackend> makeBoardBackend(World& world, const GameOptions& o, RunRecording& recording,
                                                bool answerInNextFrame) {
  BoardOnlineSettings s;
  s.url = boardUrlOf(world, o);
  if (s.url.empty()) return nullptr;
  s.accountsPath = world.dataDir() + "/" + BoardAccounts::kFileName;
  s.userName = o.userName;
  // This lambda and the log one hold references, so recording and world must outlive the backend.
  s.replayOfRun = [&recording] { return recording.replaySoFar(); };
  s.log = [&world](const std::string& line) { world.log().warning(line); };
  s.answerInNextFrame = answerInNextFrame;
  return onlineModule().makeBoardBackend(std::move(s));
}

}  // namespace tf
