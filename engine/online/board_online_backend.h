#pragma once
// The online backend that speaks to Tidefire's score server (tidefire-board) over HTTP or HTTPS,
// on the backend's own worker thread (online_worker.h): the frame never waits for the network.
//
// - Initialisation needs no network: the service is ready at once.
// - The logged-in user is the player's account on the server, from the data folder's Board.json
//   (board_account.h); the first time the player is registered under `userName` and the account
//   saved there. Without the server the saved account still answers. A saved account that the
//   server no longer knows (its Redis was wiped, say) is replaced once a run: the write that
//   found it registers the player again, saves the new account, logs one line and is sent again.
// - Reads ask for the top of the board; writes post the score with the player's token, and the
//   run's replay when there is one (the server then checks it before the score counts).
// - A server that cannot be reached, or answers an error, is told once in the log (through
//   `log`, on the frame thread); the failures of the same outage are answered as reported, so that
//   nothing else repeats it, and the game goes on as with no service. The next request that gets
//   through ends the outage.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/online/board_account.h"
#include "engine/online/online_backend.h"
#include "engine/online/online_worker.h"

namespace httplib {
class Client;
}

namespace tf {

struct BoardOnlineSettings {
  std::string url;           // "http://HOST:PORT" or "https://HOST[:PORT]"
  std::string accountsPath;  // the data folder's Board.json
  std::string userName;      // the name to register with; empty: the login name
  // Frame thread, at each write: the work that makes the run's replay file so far (run on the
  // worker thread), or nothing when the run is not recorded.
  std::function<std::function<std::string()>()> replayOfRun;
  std::function<void(const std::string&)> log;  // frame thread; one line
  bool answerInNextFrame = false;               // headless runs (see online_worker.h)
  int timeoutSeconds = 5;                       // to connect, and for each answer
};

class BoardOnlineBackend : public OnlineBackend {
 public:
  explicit BoardOnlineBackend(BoardOnlineSettings settings);
  ~BoardOnlineBackend() override;

  void submit(const OnlineRequest& request, int64_t frame) override;
  void collect(int64_t frame, std::vector<OnlineAnswer>& out) override;

  // Base64 with padding, as the server reads a replay.
  static std::string base64(const std::string& bytes);

 private:
  OnlineAnswer answer(const OnlineRequest& request);  // worker thread
  const BoardAccount& account();                      // worker thread; throws when there is none
  const BoardAccount& registerPlayer();               // worker thread; saves the new account
  // Worker thread: a write refused with `status` means the server no longer knows the saved
  // account (401: not a token it takes; 404 with the player unknown too), and it has not been
  // replaced in this run yet, so that a server that forgets every player is never asked again.
  bool accountLost(int status);

  BoardOnlineSettings settings_;
  BoardAccounts accounts_;
  std::unique_ptr<httplib::Client> http_;  // worker thread only
  std::optional<BoardAccount> account_;    // worker thread only
  bool outage_ = false;                    // worker thread only: the server is not answering
  bool registeredAgain_ = false;           // worker thread only: a lost account was replaced
  std::mutex mutex_;                       // guards the two below
  std::vector<std::pair<uint64_t, std::function<std::string()>>> replays_;  // by ticket
  std::vector<std::string> lines_;                                          // log lines for the frame thread
  OnlineWorker worker_;                                                     // last: its thread uses the members above
};

}  // namespace tf
