#pragma once
// The store keeps texts as 16-bit character texts; the engine speaks UTF-8. A malformed sequence
// in either direction becomes U+FFFD, the replacement character.
#include <string>
#include <string_view>

namespace tf {

std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

}  // namespace tf
