#pragma once
// A Redis of the test's own: redis-server on a free 127.0.0.1 port, with no persistence and its
// folder in the temporary folder, stopped by its own pid when the object goes. Never touches a
// Redis that it did not start.
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

extern char** environ;

namespace tf::testing {

// A port that was free a moment ago on 127.0.0.1.
inline int freeLocalPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  const bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0;
  if (fd >= 0) close(fd);
  if (!ok) throw std::runtime_error("no free port on 127.0.0.1");
  return ntohs(a.sin_port);
}

// True once something accepts connections on 127.0.0.1:`port`.
inline bool accepting(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (fd >= 0) close(fd);
  return ok;
}

class LocalRedis {
 public:
  LocalRedis() {
    std::string folder = (std::filesystem::temp_directory_path() / "tidefire-redis-XXXXXX").string();
    if (!mkdtemp(folder.data())) throw std::runtime_error("cannot make a folder for Redis");
    folder_ = folder;
    // Another process may take the port between the look and the start: try a few.
    for (int attempt = 0; attempt < 5 && pid_ <= 0; ++attempt) start(freeLocalPort());
    if (pid_ <= 0) throw std::runtime_error("redis-server did not start (is it installed? tools/setup)");
  }
  ~LocalRedis() {
    stop();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  LocalRedis(const LocalRedis&) = delete;
  LocalRedis& operator=(const LocalRedis&) = delete;

  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  // Stops it early (a test of Redis going away).
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  void start(int port) {
    const std::string portText = std::to_string(port);
    const std::string log = folder_ + "/redis.log";
    const char* argv[] = {"redis-server",  "--port",    portText.c_str(), "--bind", "127.0.0.1",
                          "--save",        "",          "--appendonly",   "no",     "--dir",
                          folder_.c_str(), "--logfile", log.c_str(),      nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "redis-server", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return;
    // A loaded two-core machine can be slow to start it: up to 30 s, looking every 50 ms.
    for (int i = 0; i < 600; ++i) {
      if (accepting(port) && waitpid(pid, nullptr, WNOHANG) == 0) {
        pid_ = pid;
        port_ = port;
        return;
      }
      if (waitpid(pid, nullptr, WNOHANG) == pid) return;  // it gave up (the port was taken)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }

  std::string folder_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace tf::testing
