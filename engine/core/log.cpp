/*
 * Builds one stamped line per call and hands it on in turn to stderr, the listeners and the
 * capture list, which the queries search by exact text.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

namespace tf {

void Log::write(LogLevel level, std::string_view text) {
  LogLine line{frame_, level, std::string(text)};
  if (toStderr_) {
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
  }
  for (auto& listener : listeners_) listener(line);
  // Moved from last, since the listeners above read the same line.
  if (capture_) captured_.push_back(std::move(line));
}

bool Log::contains(std::string_view text) const { return count(text) > 0; }

int Log::count(std::string_view text) const {
  return static_cast<int>(
      std::count_if(captured_.begin(), captured_.end(), [&](const LogLine& l) { return l.text == text; }));
}

}  // namespace tf
