#pragma once
// A component that makes online requests and writes every result it receives into a journal.
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/online/online_service.h"

namespace tf {

struct OnlineRecorder : Component {
  std::vector<std::string> journal;
  std::vector<std::string>* out = &journal;  // several recorders may share one journal
  bool markFrames = false;                   // also note each every-frame step, to show when results arrive

  OnlineService& service() { return *world().system<OnlineService>(); }
  void everyFrame() override {
    if (markFrames) out->push_back("frame " + std::to_string(world().time().frame));
  }

  void onReady(const OnlineResult& r) { out->push_back(r.isError() ? "not ready: " + *r.error : "ready"); }
  void onUser(const UserResult& r) {
    out->push_back(r.isError() ? "no user: " + *r.error : "user " + std::to_string(r.user.id) + " " + r.user.name);
  }
  void onEntries(const EntriesResult& r) {
    if (r.isError()) {
      out->push_back("read error: " + *r.error);
      return;
    }
    std::string line = "entries";
    for (const LeaderboardEntry& e : r.entries)
      line += " " + std::to_string(e.rank) + ":" + e.userName.value_or("-") + "=" + std::to_string(e.score);
    out->push_back(line);
  }

  void initializeAsync() { service().initializeAsync(*this, &OnlineRecorder::onReady); }
  void read(const char* board, int max) {
    service().requestLeaderboardEntries(board, max, *this, &OnlineRecorder::onEntries);
  }
  void user() { service().requestLoggedInUser(*this, &OnlineRecorder::onUser); }
};

}  // namespace tf
