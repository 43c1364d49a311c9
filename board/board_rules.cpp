/*
 * Decides which names the board takes, stopping at the first breach. Board names are tested byte
 * by byte; player names are decoded from UTF-8, so that length is counted in code points and
 * control characters are found by value.
 */
#include "board/board_rules.h"

namespace tf::board {

std::string checkBoardName(std::string_view name) {
  if (name.empty() || name.size() > kMaxBoardNameLength)
    return "a board name has 1 to " + std::to_string(kMaxBoardNameLength) + " characters";
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return "a board name has only letters, digits and underscores";
  }
  return {};
}

std::string checkPlayerName(std::string_view name) {
  int characters = 0;
  bool onlySpaces = true;
  for (size_t i = 0; i < name.size();) {
    const auto lead = static_cast<unsigned char>(name[i]);
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 0;
    if (length == 0 || i + length > name.size()) return "a name must be UTF-8 text";
    // The mask keeps the lead byte's payload. For C3 A9 it is 0x1F, leaving 3; the next byte then
    // gives (3 << 6) | 0x29 = 0xE9.
    uint32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(name[i + k]);
      if ((next & 0xC0) != 0x80) return "a name must be UTF-8 text";
      code = (code << 6) | (next & 0x3F);
    }
    // Each length has a smallest code, which keeps out overlong forms: C0 AF decodes to 0x2F,
    // below 0x80, and is refused.
    const uint32_t shortest = length == 1 ? 0 : length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < shortest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return "a name must be UTF-8 text";
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return "a name may not hold control characters";
    if (code != ' ') onlySpaces = false;
    ++characters;
    i += length;
  }
  // An empty name skips the loop and is refused here.
  if (characters == 0 || onlySpaces) return "a name needs at least one visible character";
  if (characters > kMaxNameLength) return "a name has at most " + std::to_string(kMaxNameLength) + " characters";
  return {};
}

}  // namespace tf::board
