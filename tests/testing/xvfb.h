#pragma once
// A display of a test's own: an Xvfb server on a display number it picks itself, stopped by its
// own pid when the test is done.
#include <sys/types.h>

#include <optional>
#include <string>

namespace tf::testing {

class Xvfb {
 public:
  Xvfb();  // display() is empty when there is no Xvfb or it did not start
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  const std::string& display() const { return display_; }  // ":5"

 private:
  pid_t pid_ = -1;
  int readyPipe_ = -1;  // the read end of the pipe the server writes its number to
  std::string display_;
};

// DISPLAY names the server while this lives, and is what it was again after.
struct DisplayFor {
  explicit DisplayFor(const Xvfb& server);
  ~DisplayFor();
  std::optional<std::string> previous;
};

}  // namespace tf::testing
