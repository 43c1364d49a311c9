#pragma once
// The diagnostic log: developer-facing lines, each stamped with the frame it was written in.
// Lines go to stderr (unless silenced) and to any listeners, such as the scenario runner or a
// test's capture.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tf {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  int64_t frame = 0;
  LogLevel level = LogLevel::Info;
  std::string text;
};

class Log {
 public:
  using Listener = std::function<void(const LogLine&)>;

  void info(std::string_view text) { write(LogLevel::Info, text); }
  void warning(std::string_view text) { write(LogLevel::Warning, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }
  void write(LogLevel level, std::string_view text);

  void setFrame(int64_t frame) { frame_ = frame; }
  void setToStderr(bool on) { toStderr_ = on; }
  void addListener(Listener listener) { listeners_.push_back(std::move(listener)); }

  // Keeps every line in memory, for tests.
  void setCapture(bool on) { capture_ = on; }
  const std::vector<LogLine>& captured() const { return captured_; }
  bool contains(std::string_view text) const;  // some captured line equals `text`
  int count(std::string_view text) const;      // captured lines equal to `text`

 private:
  int64_t frame_ = 0;
  bool toStderr_ = true;
  bool capture_ = false;
  std::vector<Listener> listeners_;
  std::vector<LogLine> captured_;
};

}  // namespace tf
