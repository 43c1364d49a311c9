#pragma once
// The game's own online backend: the leaderboards and the local users in an SQLite database in
// the persistent data folder.
//
// - Each user name is one user, with a random 64-bit id made the first time the name is used and
//   kept in the database. The logged-in user is the name of the settings.
// - A leaderboard keeps one entry per user. A write with force-update off keeps the better of the
//   stored and the new score; with it on the new score replaces the stored one.
// - Entries are ordered by score, highest first; equal scores by who reached them first. Rank 1
//   is the top.
//
// Requests run in order on the backend's worker thread (online_worker.h), which owns the
// database connection. Every statement is prepared, with the request's values bound as parameters.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/online/online_backend.h"
#include "engine/online/online_worker.h"

namespace tf {

struct SqliteOnlineSettings {
  std::string databasePath;  // made, with its folder, on the first initialisation
  std::string userName;      // the logged-in user; empty: the login name of the process's user
  // Headless runs: every request is answered in the frame after it was made, the frame waiting
  // for the worker if need be, so that a run replays exactly however fast the disk is. Real-time
  // play leaves it off: there the frame never waits on the disk.
  bool answerInNextFrame = false;
};

class SqliteOnlineBackend : public OnlineBackend {
 public:
  explicit SqliteOnlineBackend(SqliteOnlineSettings settings);
  // Answers every request already handed over (so that a last post is kept), then stops.
  ~SqliteOnlineBackend() override;

  void submit(const OnlineRequest& request, int64_t frame) override;
  void collect(int64_t frame, std::vector<OnlineAnswer>& out) override;

  // The database's place in a persistent data folder.
  static std::string databasePathIn(const std::string& dataDir);

 private:
  class Database;                                     // worker thread only
  OnlineAnswer answer(const OnlineRequest& request);  // worker thread

  SqliteOnlineSettings settings_;
  std::unique_ptr<Database> database_;
  std::string openError_;  // why the database could not be opened
  OnlineWorker worker_;    // last: its thread uses the members above
};

// The name of the user the process runs as, or "player" when the system does not say.
std::string loginName();

}  // namespace tf
