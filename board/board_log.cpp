/*
 * Writes each line to stderr whole and flushed, under one lock shared by all threads.
 */
#include "board/board_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace tf::board {

void logLine(const std::string& text) {
  static std::mutex mutex;
  // The time is read before the lock, so lines can land slightly out of time order.
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::lock_guard lock(mutex);
  std::fprintf(stderr, "%s %s\n", stamp, text.c_str());
  std::fflush(stderr);
}

}  // namespace tf::board
