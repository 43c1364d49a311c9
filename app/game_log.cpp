/*
 * Sends the world's log lines to stderr first and moves them to an appended file only once that
 * file has opened; from then on a listener on the log does the writing.
 */
#include "app/game_log.h"

#include <ctime>
#include <filesystem>
#include <fstream>

#include "app/build_id.h"
#include "engine/core/world.h"

namespace tf {

GameLog::GameLog(World& world, bool verbose) {
  Log& log = world.log();
  log.setToStderr(true);
  if (verbose) return;
  std::error_code ec;
  std::filesystem::create_directories(world.dataDir(), ec);
  const std::string path = world.dataDir() + "/" + kFileName;
  // On failure file_size returns the largest value of its type, so a missing log passes the size
  // test and only !ec keeps it from being renamed.
  if (std::filesystem::file_size(path, ec) > kSizeLimit && !ec) std::filesystem::rename(path, path + ".1", ec);
  auto file = std::make_shared<std::ofstream>(path, std::ios::app);
  if (!*file) return;
  const std::time_t now = std::time(nullptr);
  char started[32];
  std::strftime(started, sizeof started, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
  *file << "---- tidefire " << kVersion << " (build " << kBuildId << "), started " << started << '\n' << std::flush;
  path_ = path;
  log.setToStderr(false);
  // The lambda shares ownership of the stream, which keeps the file open for as long as the log
  // holds the listener.
  log.addListener([file](const LogLine& line) {
    const char* level = line.level == LogLevel::Error ? "error: " : line.level == LogLevel::Warning ? "warning: " : "";
    *file << "frame " << line.frame << ": " << level << line.text << '\n' << std::flush;
  });
}

}  // namespace tf
