#pragma once
// Another program on the test's X display (DISPLAY), to see the game's window as the X server
// does rather than as SDL remembers it.
#include <cstdint>
#include <ostream>

namespace tf::testing {

class XClient {
 public:
  XClient();  // ok() is false when the display cannot be opened
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool ok() const { return display_ != nullptr; }
  // Whether another client holds the pointer: this one cannot grab it.
  bool pointerHeldByAnother();
  // What Alt+Tab does: the keyboard's focus goes to a window of this client's.
  void takeTheFocus();
  // The size of an X window (by its id) on the screen, and of the screen itself, in pixels.
  struct Size {
    int width = 0, height = 0;
    bool operator==(const Size&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Size& s) { return out << s.width << "x" << s.height; }
  };
  Size windowSize(uint64_t window);
  // The top-level window of that title (its id), or 0.
  uint64_t windowNamed(const char* title);
  Size screenSize();

 private:
  void* display_;  // Display*
};

}  // namespace tf::testing
