#include "app/game_log.h"

#include <filesystem>
#include <fstream>

#include "engine/core/world.h"

namespace tf {

GameLog::GameLog(World& world, bool verbose) {
  Log& log = world.log();
  log.setToStderr(true);
  if (verbose) return;
  std::error_code ec;
  std::filesystem::create_directories(world.dataDir(), ec);
  const std::string path = world.dataDir() + "/" + kFileName;
  auto file = std::make_shared<std::ofstream>(path, std::ios::trunc);
  if (!*file) return;
  path_ = path;
  log.setToStderr(false);
  log.addListener([file](const LogLine& line) {
    const char* level = line.level == LogLevel::Error ? "error: " : line.level == LogLevel::Warning ? "warning: " : "";
    *file << "frame " << line.frame << ": " << level << line.text << '\n' << std::flush;
  });
}

}  // namespace tf
