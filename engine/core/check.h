#pragma once
// Programming errors, as against scene errors (scene_error.h): a promise of our own code that
// broke (a variant of the wrong kind, an index out of range, TF_CHECK failing). World::guarded
// tells them apart. A programming error stops the run loudly, with its message on stderr, in a
// debug build and under the tests (TIDEFIRE_STRICT=1, which CTest sets); a player's release build
// logs it as what it is, with the component and handler, and the frame goes on.
//
//   TF_CHECK(index < slots_.size(), "a handle from another world");
#include <stdexcept>
#include <string>

namespace tf {

class ProgrammingError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Whether a programming error stops the run: always in a debug build, else when TIDEFIRE_STRICT=1.
bool programmingErrorsStop();

// Stops the run with `message` when programming errors do so, else throws ProgrammingError.
[[noreturn]] void programmingError(const char* file, int line, const std::string& message);

}  // namespace tf

#define TF_CHECK(condition, message)                                         \
  do {                                                                       \
    if (!(condition)) ::tf::programmingError(__FILE__, __LINE__, (message)); \
  } while (false)
