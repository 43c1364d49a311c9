#pragma once
// The board's log: one line per event on stderr, with the time (UTC), safe from any thread.
// Tokens and replays never reach it.
#include <string>

namespace tf::board {

void logLine(const std::string& text);

}  // namespace tf::board
