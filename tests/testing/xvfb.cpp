#include "tests/testing/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace tf::testing {

// Display numbers are tried from one that depends on the process, so that tests running side by
// side (in other build folders too) rarely meet; a number in use makes Xvfb stop, and the next is
// tried.
Xvfb::Xvfb() {
  if (access("/usr/bin/Xvfb", X_OK) != 0) return;
  for (int attempt = 0; attempt < 20 && display_.empty(); ++attempt) {
    const std::string name = ":" + std::to_string(100 + (getpid() * 7 + attempt * 13) % 800);
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      if (const int quiet = open("/dev/null", O_WRONLY); quiet >= 0) {
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
      }
      const std::string fd = std::to_string(ready[1]);
      // -noreset: else the server starts over whenever its last client leaves, and a window
      // opened in that moment finds no display.
      execl("/usr/bin/Xvfb", "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1600x900x24", "-nolisten",
            "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    char number[16] = {};
    // Written once the server takes connections; nothing (the pipe closes) when it stopped. The
    // pipe stays open while the server runs: it writes its number again at times, and a closed
    // pipe would stop it. A slow, loaded machine may take long to start it, but not forever: a
    // server that says nothing in a minute is stopped.
    pollfd wait{.fd = ready[0], .events = POLLIN, .revents = 0};
    const bool spoke = pid_ > 0 && poll(&wait, 1, 60'000) > 0;
    const ssize_t got = spoke ? read(ready[0], number, sizeof number - 1) : -1;
    if (got > 0) {
      display_ = name;
      readyPipe_ = ready[0];
    } else {
      close(ready[0]);
      if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
      pid_ = -1;
    }
  }
}

Xvfb::~Xvfb() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  close(readyPipe_);
}

DisplayFor::DisplayFor(const Xvfb& server) {
  if (const char* before = std::getenv("DISPLAY")) previous = before;
  setenv("DISPLAY", server.display().c_str(), 1);
}

DisplayFor::~DisplayFor() {
  if (previous)
    setenv("DISPLAY", previous->c_str(), 1);
  else
    unsetenv("DISPLAY");
}

}  // namespace tf::testing
