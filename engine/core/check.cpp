/*
 * Turns a broken promise of the code into an abort or an exception, depending on the build and the
 * environment.
 */
#include "engine/core/check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tf {

bool programmingErrorsStop() {
#ifndef NDEBUG
  return true;
#else
  const char* strict = std::getenv("TIDEFIRE_STRICT");  // read each time: errors are rare
  return strict && std::strcmp(strict, "1") == 0;
#endif
}

void programmingError(const char* file, int line, const std::string& message) {
  const std::string text = std::string(file) + ":" + std::to_string(line) + ": " + message;
  if (programmingErrorsStop()) {
    // Printed first, because abort runs no destructors and cannot be caught.
    std::fprintf(stderr, "tidefire: programming error: %s\n", text.c_str());
    std::abort();
  }
  throw ProgrammingError(text);
}

}  // namespace tf
