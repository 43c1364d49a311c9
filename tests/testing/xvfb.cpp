#include "tests/testing/xvfb.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace tf::testing {

Xvfb::Xvfb() {
  int ready[2];
  if (access("/usr/bin/Xvfb", X_OK) != 0 || pipe(ready) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    const std::string fd = std::to_string(ready[1]);
    execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x900x24", "-nolisten", "tcp",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ready[1]);
  char number[16] = {};
  const ssize_t got = pid_ > 0 ? read(ready[0], number, sizeof number - 1) : -1;  // written once it takes connections
  close(ready[0]);
  if (got > 0) display_ = ":" + std::string(number, static_cast<size_t>(got - (number[got - 1] == '\n')));
}

Xvfb::~Xvfb() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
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
