#pragma once
// What the board accepts from players: board names, player names, scores and read counts.
// Each check returns "" or the reason, worded for the player.
#include <cstdint>
#include <string>
#include <string_view>

namespace tf::board {

inline constexpr int kMaxNameLength = 32;  // characters (code points)
inline constexpr int kMaxBoardNameLength = 64;
inline constexpr int64_t kMaxScore = 2147483647;  // 2^31 - 1
inline constexpr int kMaxReadCount = 100;         // entries in one read from the top
inline constexpr int kMaxSpan = 50;               // entries above and below a player in one read

// Letters, digits and underscores, 1 to 64 of them.
std::string checkBoardName(std::string_view name);
// UTF-8, 1 to 32 characters, none of them a control character, not only spaces.
std::string checkPlayerName(std::string_view name);

}  // namespace tf::board
