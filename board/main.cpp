// tidefire-board: Tidefire's score server.
//   tidefire-board serve  [--listen HOST:PORT] [--redis HOST:PORT] [--cert FILE --key FILE]
//                         [--boards NAME,NAME] [--rate-limit N] [--register-limit N] [--max-body BYTES]
//                         [--threads N]
//   tidefire-board worker [--redis HOST:PORT] [--game FILE] [--name NAME] [--claim-after SECONDS]
//                         [--timeout SECONDS]
// `serve` prints "listening on http(s)://HOST:PORT" once it accepts requests; both run until
// SIGINT or SIGTERM.
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>

#include "board/board_log.h"
#include "board/board_rules.h"
#include "board/board_server.h"
#include "board/check_worker.h"
#include "board/tokens.h"

namespace {

using namespace tf::board;

// Printed to standard output for --help or an empty command line, and to standard error after a
// UsageError.
constexpr const char* kUsage =
    "usage: tidefire-board serve  [--listen HOST:PORT] [--redis HOST:PORT] [--cert FILE --key FILE]\n"
    "                             [--boards NAME,NAME] [--rate-limit N] [--register-limit N] [--max-body BYTES]\n"
    "                             [--threads N]\n"
    "       tidefire-board worker [--redis HOST:PORT] [--game FILE] [--name NAME] [--claim-after SECONDS]\n"
    "                             [--timeout SECONDS]\n";

// A mistake in the command line. main() answers it with the usage text and exit status 2, while
// other exceptions give status 1 and no usage.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Parses the whole of `text` as a T from low to high, both ends included. from_chars skips no
// spaces and takes no plus sign, and it reports a number too large for T as an error, so "80x", "
// 80", "" and an overflow all end in the UsageError. T comes from the bounds unless the caller
// names it.
template <class T>
T whole(const std::string& flag, const std::string& text, T low, T high) {
  T n{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size() || n < low || n > high)
    throw UsageError(flag + " expects a whole number from " + std::to_string(low) + " to " + std::to_string(high));
  return n;
}

// Walks the options of a command: each name, and the value after it where it takes one.
class Options {
 public:
  explicit Options(const std::vector<std::string>& args) : args_(args) {}
  // at_ starts at the largest size_t, so the first ++ wraps to 0 and lands on the first argument.
  // Call this before name() or value().
  bool next() { return ++at_ < args_.size(); }
  const std::string& name() const { return args_[at_]; }
  // Moves on to the value, so that the following next() passes over it. From here name() gives the
  // value, not the flag; callers hold the reference they took from name() beforehand, which stays
  // on the flag's own element.
  const std::string& value() {
    if (at_ + 1 >= args_.size()) throw UsageError(name() + " expects a value");
    return args_[++at_];
  }

 private:
  const std::vector<std::string>& args_;
  size_t at_ = static_cast<size_t>(-1);
};

// The game beside this executable.
std::string gameBeside() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // For /opt/tide/tidefire-board this gives /opt/tide/tidefire; when the link cannot be read, the
  // bare name is used.
  return ec ? std::string("tidefire") : (self.parent_path() / "tidefire").string();
}

// Blocks SIGINT and SIGTERM in every thread made after this; waitForStop() takes them.
sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  return set;
}

int serve(const std::vector<std::string>& args) {
  ServerSettings s;
  RedisAddress redis;
  for (Options o(args); o.next();) {
    const std::string& a = o.name();
    auto value = [&o]() -> const std::string& { return o.value(); };
    if (a == "--listen") {
      const std::string& v = value();
      // The last colon splits the two, so "[::1]:8080" gives host "[::1]" and port 8080. Port 0
      // passes as well; the address printed after bind() takes its port from the server, not from
      // here.
      const size_t colon = v.rfind(':');
      if (colon == std::string::npos || colon == 0) throw UsageError("--listen expects HOST:PORT");
      s.host = v.substr(0, colon);
      s.port = whole(a, v.substr(colon + 1), 0, 65535);
    } else if (a == "--redis") {
      if (!parseRedisAddress(value(), redis)) throw UsageError("--redis expects HOST:PORT");
    } else if (a == "--cert") {
      s.certFile = value();
    } else if (a == "--key") {
      s.keyFile = value();
    } else if (a == "--boards") {
      // Drops whatever the list held, so the last --boards on the command line wins.
      s.boards.clear();
      std::istringstream names(value());
      // "a,,b" hands an empty name to checkBoardName(), but a comma at the very end adds none. An
      // empty value yields no names and is refused after the loop.
      for (std::string name; std::getline(names, name, ',');) {
        if (std::string why = checkBoardName(name); !why.empty())
          throw UsageError("--boards: " + why + ": \"" + name + "\"");
        s.boards.push_back(name);
      }
      if (s.boards.empty()) throw UsageError("--boards expects at least one name");
    } else if (a == "--rate-limit") {
      s.requestsPerMinute = whole(a, value(), 1, 1000000);
    } else if (a == "--register-limit") {
      s.registrationsPerMinute = whole(a, value(), 1, 1000000);
    } else if (a == "--max-body") {
      // size_t is named because the literals would make T an int. The upper bound, 64 << 20, is
      // 67108864 bytes.
      s.maxBodyBytes = whole<size_t>(a, value(), 1024, 64 << 20);
    } else if (a == "--threads") {
      s.threads = whole(a, value(), 1, 256);
    } else {
      throw UsageError("unknown argument \"" + a + "\"");
    }
  }
  // The two tests differ when exactly one of the files is given; both or neither pass.
  if (s.certFile.empty() != s.keyFile.empty()) throw UsageError("--cert and --key go together");

  // Must come before the server and the stopper thread are made: a thread inherits the signal mask
  // of its creator, and one without the block could take the signal and end the process before
  // sigwait() sees it.
  const sigset_t signals = stopSignals();
  RedisPool pool(redis);
  BoardServer server(s, pool);
  std::string error;
  if (!server.bind(error)) {
    std::cerr << "tidefire-board: " << error << '\n';
    return 1;
  }
  // Started only once bind() has succeeded, so the early return above leaves no thread to join.
  std::thread stopper([&] {
    int signal = 0;
    sigwait(&signals, &signal);
    server.stop();
  });
  std::cout << "listening on " << (s.certFile.empty() ? "http" : "https") << "://" << s.host << ':' << server.port()
            << std::endl;
  logLine("serving " + std::to_string(s.boards.size()) + " board(s), Redis at " + redis.host + ":" +
          std::to_string(redis.port));
  server.run();
  // run() also ends when the socket fails; wake the stopper so that it can be joined.
  kill(getpid(), SIGTERM);
  // The stopper uses `signals` and `server` by reference, so it must end before they go out of
  // scope. If it had already taken a signal, the extra SIGTERM stays blocked and pending.
  stopper.join();
  return 0;
}

// The signal handler is a plain function pointer and can capture nothing, so its flag lives at
// namespace scope.
std::atomic<bool> stopWorker{false};

int worker(const std::vector<std::string>& args) {
  WorkerSettings s;
  s.game = gameBeside();
  char host[HOST_NAME_MAX + 1] = "worker";
  gethostname(host, sizeof host);
  // Host and process id tell workers apart by default, as in "box-4321"; --name replaces the whole
  // name.
  s.name = std::string(host) + "-" + std::to_string(getpid());
  RedisAddress redis;
  for (Options o(args); o.next();) {
    const std::string& a = o.name();
    auto value = [&o]() -> const std::string& { return o.value(); };
    if (a == "--redis") {
      if (!parseRedisAddress(value(), redis)) throw UsageError("--redis expects HOST:PORT");
    } else if (a == "--game") {
      s.game = value();
    } else if (a == "--name") {
      s.name = value();
    } else if (a == "--claim-after") {
      s.claimAfterSeconds = whole(a, value(), 1, 86400);
    } else if (a == "--timeout") {
      s.timeoutSeconds = whole(a, value(), 1, 86400);
    } else {
      throw UsageError("unknown argument \"" + a + "\"");
    }
  }
  // Unlike serve(), the worker leaves the signals unblocked and handles them. The flags stay zero,
  // so without SA_RESTART a signal can cut a blocking call short.
  struct sigaction onStop {};
  onStop.sa_handler = [](int) { stopWorker = true; };
  sigaction(SIGINT, &onStop, nullptr);
  sigaction(SIGTERM, &onStop, nullptr);
  RedisPool pool(redis);
  CheckWorker w(s, pool);
  logLine("worker " + s.name + " checking replays with " + s.game);
  w.run(stopWorker);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // A Redis or a client that goes away mid-write is an error to answer, not the end of the process.
  signal(SIGPIPE, SIG_IGN);
  // UsageError is itself a std::exception, so its handler has to stand first.
  try {
    initCrypto();
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
      std::cout << kUsage;
      // A missing command prints the same text but counts as a mistake: status 2, against 0 for
      // --help.
      return args.empty() ? 2 : 0;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "serve") return serve(rest);
    if (args[0] == "worker") return worker(rest);
    throw UsageError("unknown command \"" + args[0] + "\"");
  } catch (const UsageError& e) {
    std::cerr << "tidefire-board: " << e.what() << '\n' << kUsage;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "tidefire-board: " << e.what() << '\n';
    return 1;
  }
}
