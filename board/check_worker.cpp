/*
 * Takes replay checks from the Redis stream, runs each replay through the game as a child process,
 * and records the score as verified or the check as refused. run() repeats runOnce(), which
 * fetches an entry and hands it to decide(), which in turn calls runReplay(). An entry is
 * acknowledged only after its result is stored, so one left by a worker that died stays pending
 * until another claims it. The constructor creates the consumer group, which must exist before the
 * first read.
 */
#include "board/check_worker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "board/board_log.h"

// POSIX leaves this declaration to the program. It is passed on so that the game gets the worker's
// own environment.
extern char** environ;

namespace tf::board {

namespace {

constexpr size_t kMaxGameOutput = 64 << 10;  // bytes of the game's output kept; the rest is dropped

// The first line of `text` that starts with "score ", as a number; -1 when none does.
long long scoreLine(const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("score ", 0) == 0) {
      // "score 900" gives 900 and "score x" gives -1. A bad number ends the search; later lines
      // are not tried.
      try {
        return std::stoll(line.substr(6));
      } catch (const std::exception&) {
        return -1;
      }
    }
  return -1;
}

// Without a newline, end is npos and the limit of 300 bytes applies, which keeps a long line out
// of the stored reason and the log.
std::string firstLine(const std::string& text) {
  const size_t end = text.find('\n');
  return text.substr(0, std::min<size_t>(end, 300));
}

// A replay file of our own in the temporary folder, gone when it goes.
class TempReplay {
 public:
  explicit TempReplay(const std::string& bytes) {
    path_ = (std::filesystem::temp_directory_path() / "tidefire-check-XXXXXX").string();
    // mkstemp replaces the X's in path_ itself, so path() names the file that was really created.
    const int fd = mkstemp(path_.data());
    if (fd < 0) throw std::runtime_error("cannot make a temporary replay file");
    size_t done = 0;
    // write may take fewer bytes than it was offered, so the loop goes on from where it stopped.
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) {
        ::close(fd);
        throw std::runtime_error("cannot write the temporary replay file");
      }
      done += static_cast<size_t>(n);
    }
    ::close(fd);
  }
  ~TempReplay() { ::unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

CheckWorker::CheckWorker(WorkerSettings settings, RedisPool& redis) : settings_(std::move(settings)), store_(redis) {
  auto r = store_.pool().lease();
  try {
    // Starting the group at 0 rather than at the stream's end delivers checks queued before any
    // worker existed. MKSTREAM lets a worker start before the first check is queued.
    r->command({"XGROUP", "CREATE", kCheckStream, kCheckGroup, "0", "MKSTREAM"});
  } catch (const RedisError& e) {
    if (std::string_view(e.what()).substr(0, 9) != "BUSYGROUP") throw;  // the group is there already
  }
}

ReplayRun CheckWorker::runReplay(const std::string& bytes) const {
  ReplayRun run;
  // Lives until the function returns, which is after the child has been waited for, so the game
  // can open the file at any time.
  const TempReplay file(bytes);
  int out[2];
  // The child keeps only the copies made by dup2, as O_CLOEXEC closes the original ends at exec.
  // The parent closes its own write end after the spawn: while it stayed open, read could never
  // report the end of the output.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  // Runs the game directly, without a shell, so the path needs no quoting.
  const char* argv[] = {settings_.game.c_str(), "replay", file.path().c_str(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, settings_.game.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    run.message = "cannot start " + settings_.game + ": " + std::strerror(spawned);
    return run;
  }

  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(settings_.timeoutSeconds);
  bool timedOut = false;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    // Waits at most a second at a time, so 2500 ms left becomes waits of 1000, 1000 and 500. A
    // timeout or an interrupted poll goes back to the deadline test.
    if (poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000))) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;  // the game closed its output: it is ending
    // Reading goes on past the limit because a full pipe would block the game. The size is tested
    // before appending, so up to 4095 bytes more may be kept.
    if (output.size() < kMaxGameOutput) output.append(buffer, static_cast<size_t>(n));
  }
  ::close(out[0]);
  // The pid cannot have been reused yet, since the child has not been waited for. The waitpid
  // below then collects it, killed or not.
  if (timedOut) kill(pid, SIGKILL);  // our own child, by its pid
  int status = 0;
  waitpid(pid, &status, 0);
  if (timedOut) {
    run.message = "the replay did not end within " + std::to_string(settings_.timeoutSeconds) + " s";
    return run;
  }
  run.score = scoreLine(output);
  if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  // A non-zero exit still counts as a run when a score was printed: "score 900" with status 2
  // gives ran = true and exitStatus = 2, and decide() judges the two separately.
  run.ran = WIFEXITED(status) && run.score >= 0;
  if (!run.ran || run.exitStatus != 0) {
    // The game's own reason: the first line that is not the score.
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("score ", 0) != 0 && !line.empty()) {
        run.message = firstLine(line);
        break;
      }
    // The game said nothing besides its score, so the way it ended serves as the reason.
    if (run.message.empty())
      run.message = WIFSIGNALED(status) ? "the game stopped on signal " + std::to_string(WTERMSIG(status))
                                        : "the game exited with status " + std::to_string(run.exitStatus);
  }
  return run;
}

void CheckWorker::decide(const std::string& entryId, const std::string& checkId) {
  auto ack = [&] { store_.pool().lease()->command({"XACK", kCheckStream, kCheckGroup, entryId}); };
  // The first look leaves out the replay, so a check already decided costs no large transfer.
  const auto pending = store_.check(checkId);
  if (!pending || pending->status != CheckStatus::Pending) return ack();  // expired, or decided before a crash
  // Counted before the run, so a replay that brings the worker down still uses up an attempt. With
  // maxAttempts 3, three pickups run the replay and the fourth refuses it.
  if (store_.countAttempt(checkId) > settings_.maxAttempts) {
    const std::string why = "could not be checked in " + std::to_string(settings_.maxAttempts) + " attempts";
    store_.finishCheck(checkId, CheckStatus::Refused, why);
    logLine("check " + checkId + " refused: " + why);
    return ack();
  }
  const auto c = store_.check(checkId, true);
  // The check may have expired since the first look.
  if (!c) return ack();
  const ReplayRun run = runReplay(c->replay);
  std::string why;
  if (!run.ran)
    why = "the replay could not be run: " + run.message;
  else if (run.score != c->score)
    why = "the replay ends with score " + std::to_string(run.score) + ", not " + std::to_string(c->score);
  else if (run.exitStatus != 0)
    why = "the replay does not end with its own recorded score: " + run.message;

  if (why.empty()) {
    // The write comes before the status, so a stop in between leaves the check pending and it is
    // run again. Without force, a repeated write that finds its own score stored changes nothing.
    // The outcome is not looked at: a better stored score stays, and the check still counts as
    // verified.
    store_.write(c->board, c->player, c->name, c->score, c->force, true);
    store_.finishCheck(checkId, CheckStatus::Verified, "");
    logLine("check " + checkId + " verified: player " + std::to_string(c->player) + " on " + c->board + ", score " +
            std::to_string(c->score));
  } else {
    store_.finishCheck(checkId, CheckStatus::Refused, why);
    logLine("check " + checkId + " refused: player " + std::to_string(c->player) + " on " + c->board + " claimed " +
            std::to_string(c->score) + "; " + why);
  }
  ack();
}

// Handles at most one entry, abandoned ones before new ones. Returns false when nothing arrived
// within waitMs.
bool CheckWorker::runOnce(int waitMs) {
  // XAUTOCLAIM and XREADGROUP both answer entries as [id, [field, value, ...]].
  auto decideEntries = [&](const Reply& entries) {
    bool any = false;
    for (size_t i = 0; i < entries.size(); ++i) {
      const Reply entry = entries[i];
      if (!entry.isArray() || entry.size() < 2) continue;
      const Reply fields = entry[1];
      std::string checkId;
      for (size_t f = 0; f + 1 < fields.size(); f += 2)
        if (fields[f].text() == "check") checkId = fields[f + 1].text();
      any = true;
      // An entry that names no check cannot be decided. Acknowledging it keeps it from being
      // claimed again and again.
      if (checkId.empty())
        store_.pool().lease()->command({"XACK", kCheckStream, kCheckGroup, entry[0].text()});
      else
        decide(entry[0].text(), checkId);
    }
    return any;
  };

  // Takes over an entry that has been idle too long in any worker's hands. claimAfterSeconds must
  // exceed the time a replay may run, or a second worker would claim a check still in progress.
  const Reply stale =
      store_.pool().lease()->command({"XAUTOCLAIM", kCheckStream, kCheckGroup, settings_.name,
                                      std::to_string(settings_.claimAfterSeconds * 1000), "0-0", "COUNT", "1"});
  if (stale.size() >= 2 && decideEntries(stale[1])) return true;
  // ">" asks for entries not yet delivered to the group. The wait is at least 1 ms because BLOCK 0
  // means to wait forever.
  const Reply fresh =
      store_.pool().lease()->command({"XREADGROUP", "GROUP", kCheckGroup, settings_.name, "COUNT", "1", "BLOCK",
                                      std::to_string(std::max(1, waitMs)), "STREAMS", kCheckStream, ">"});
  if (fresh.size() == 0 || fresh[0].size() < 2) return false;
  return decideEntries(fresh[0][1]);
}

// The flag is read between calls only, so a stop waits for the replay in progress, or up to a
// second when idle. An entry interrupted by losing Redis stays unacknowledged and is claimed
// later.
void CheckWorker::run(const std::atomic<bool>& stop) {
  while (!stop.load()) {
    try {
      runOnce(1000);
    } catch (const RedisUnavailable& e) {
      logLine(std::string("redis: ") + e.what() + "; trying again in a second");
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  }
}

}  // namespace tf::board
