/*
 * Turns numbers into profile text and back. Both directions do the conversion with the locale-free
 * to_chars and from_chars; for floats the locale's separators are exchanged before or after that
 * step. The parsers never report an error: text they do not accept reads as 0, the same as a
 * stored zero.
 */
#include "scores/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>

namespace tf {

namespace {

constexpr std::u16string_view kNaN = u"NaN";
constexpr std::u16string_view kInfinity = u"Infinity";
constexpr std::u16string_view kNegativeInfinity = u"-Infinity";

// Looked up anew on each call, so a change of the global locale takes effect at once. The wide
// facet is used because a separator such as U+00A0 need not fit in one narrow char.
const std::numpunct<wchar_t>& punctuation() { return std::use_facet<std::numpunct<wchar_t>>(std::locale()); }
char16_t decimalSeparator() { return static_cast<char16_t>(punctuation().decimal_point()); }
char16_t groupSeparator() { return static_cast<char16_t>(punctuation().thousands_sep()); }

bool isSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string_view trimmed(std::u16string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::u16string intText(int value) {
  // The longest text, -2147483648, takes 11 characters; to_chars adds no terminator, so the end
  // pointer sets the length.
  char buffer[16];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::u16string(buffer, end);
}

std::u16string floatText(float value) {
  if (std::isnan(value)) return std::u16string(kNaN);
  if (std::isinf(value)) return std::u16string(value > 0 ? kInfinity : kNegativeInfinity);
  char buffer[32];
  // The general format at precision 7 is exactly the rule above, in the classic spelling.
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::general, 7).ptr;
  std::u16string text;
  // With a decimal comma, 0.5 arrives as "0.5" and leaves as "0,5".
  for (const char* c = buffer; c != end; ++c)
    text.push_back(*c == '.' ? decimalSeparator() : *c == 'e' ? u'E' : static_cast<char16_t>(*c));
  return text;
}

int intParse(std::u16string_view text) {
  text = trimmed(text);
  bool negative = false;
  if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  // A sign with nothing after it ends here too.
  if (text.empty()) return 0;
  int64_t magnitude = 0;
  for (char16_t c : text) {
    if (!isDigit(c)) return 0;
    magnitude = magnitude * 10 + (c - u'0');
    // The limit is one above INT32_MAX so that -2147483648 can be read; a positive 2147483648
    // passes here and becomes 0 at the return. Checking after every digit also keeps a long text
    // from overflowing the 64-bit magnitude.
    if (magnitude > int64_t{INT32_MAX} + 1) return 0;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  return value > INT32_MAX ? 0 : static_cast<int>(value);
}

float floatParse(std::u16string_view text) {
  text = trimmed(text);
  // These names must match exactly, case included: "nan" goes on to the digit scan and reads 0.
  if (text == kNaN) return std::numeric_limits<float>::quiet_NaN();
  if (text == kInfinity || text == u"+Infinity") return std::numeric_limits<float>::infinity();
  if (text == kNegativeInfinity) return -std::numeric_limits<float>::infinity();

  // Rewritten in the classic spelling for from_chars, which takes no locale, no group separators
  // and no leading "+".
  const char16_t point = decimalSeparator();
  const char16_t group = groupSeparator();
  std::string classic;
  size_t i = 0;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    if (text[i] == u'-') classic.push_back('-');
    ++i;
  }
  bool digits = false;
  // Group separators are dropped wherever they follow a digit, without checking the group sizes:
  // with a comma as separator, "1,234" and "12,34" both read 1234.
  for (; i < text.size(); ++i) {
    if (isDigit(text[i])) {
      classic.push_back(static_cast<char>(text[i]));
      digits = true;
    } else if (!(digits && text[i] == group)) {
      break;
    }
  }
  if (i < text.size() && text[i] == point) {
    classic.push_back('.');
    for (++i; i < text.size() && isDigit(text[i]); ++i) {
      classic.push_back(static_cast<char>(text[i]));
      digits = true;
    }
  }
  // A digit on either side of the decimal separator is enough, so with a point ".5" and "5." pass
  // but "." reads 0.
  if (!digits) return 0;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    classic.push_back('e');
    ++i;
    // Unlike the leading plus, a plus in the exponent is kept, since from_chars accepts it there.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) classic.push_back(static_cast<char>(text[i++]));
    const size_t exponentStart = i;
    for (; i < text.size() && isDigit(text[i]); ++i) classic.push_back(static_cast<char>(text[i]));
    // An exponent mark needs digits: "1E" and "1E+" read 0, not 1.
    if (i == exponentStart) return 0;
  }
  // Text left over rejects the whole value, so "12abc" reads 0, not 12.
  if (i != text.size()) return 0;

  float value = 0;
  const auto [end, error] = std::from_chars(classic.data(), classic.data() + classic.size(), value);
  // A well-formed number can still be too large for a float: 1E+39 ends here and reads 0.
  if (error != std::errc() || end != classic.data() + classic.size() || std::isinf(value)) return 0;
  return value;
}

}  // namespace tf
