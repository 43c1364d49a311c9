// The profile's number texts, both ways, in the classic locale and in one with other separators.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>

#include "scores/utf16.h"
#include "scores/value_text.h"

namespace tf {
namespace {

// Checks the conversions between numbers and the UTF-16 texts that hold them, then those between
// UTF-8 and UTF-16. Tables of cases run through the text and parse functions, where a text that
// does not read gives 0 rather than an error. Float texts follow the global C++ locale, so one
// test swaps that locale and puts it back before it ends.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Seven significant digits, with an exponent outside the plain range: 0.0001 is written out but
// 0.00001 is 1E-05, and 1234567 is written out but 12345678 is 1.234568E+07.
TEST(ValueText, FloatTexts) {
  const struct {
    float value;
    const char16_t* text;
  } cases[] = {
      {0.5f, u"0.5"},
      {100.0f, u"100"},
      {1.0f / 3.0f, u"0.3333333"},
      {1234567.8f, u"1234568"},
      {0.0001f, u"0.0001"},
      {0.00001f, u"1E-05"},
      {12345678.0f, u"1.234568E+07"},
      {0.1f, u"0.1"},
      {-7.25f, u"-7.25"},
      {0.0f, u"0"},
      {1e20f, u"1E+20"},
      {-2.5e-7f, u"-2.5E-07"},
      {1234567.0f, u"1234567"},
      {std::nanf(""), u"NaN"},
      {kInf, u"Infinity"},
      {-kInf, u"-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(toUtf8(floatText(c.value)), toUtf8(c.text)) << c.value;
}

// The whole text must read, so 1.2.3, 1e and 1.5|2 give 0. A group comma needs a digit before it,
// which makes ,5 a 0 too. Overflow gives 0, not infinity: 1e40 fails while the largest float's own
// text reads exactly.
TEST(ValueText, ReadingFloats) {
  const struct {
    const char16_t* text;
    float value;
  } cases[] = {
      {u"0.5", 0.5f},        {u" \t1.5\n", 1.5f},
      {u"+2", 2.0f},         {u"-0.25", -0.25f},
      {u"1,234.5", 1234.5f}, {u"1e3", 1000.0f},
      {u"1.5E-2", 0.015f},   {u".5", 0.5f},
      {u"5.", 5.0f},         {u"1.234568E+07", 12345680.0f},
      {u"-Infinity", -kInf}, {u"Infinity", kInf},
      {u"abc", 0.0f},        {u"", 0.0f},
      {u"1.2.3", 0.0f},      {u"1e", 0.0f},
      {u"1e40", 0.0f},       {u"-1e40", 0.0f},
      {u"--1", 0.0f},        {u",5", 0.0f},
      {u"1 2", 0.0f},        {u"0x10", 0.0f},
      {u"1.5|2", 0.0f},      {u"3.4028235E+38", std::numeric_limits<float>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ(floatParse(c.text), c.value) << toUtf8(c.text);
  // NaN is not equal even to itself, so it cannot be a row of the table.
  EXPECT_TRUE(std::isnan(floatParse(u" NaN ")));
}

// Out of range gives 0 instead of the nearest limit: 2147483647 reads, 2147483648 does not. Unlike
// floats, integers take no group commas and no decimal point.
TEST(ValueText, Integers) {
  EXPECT_EQ(toUtf8(intText(42)), "42");
  EXPECT_EQ(toUtf8(intText(-7)), "-7");
  EXPECT_EQ(toUtf8(intText(INT32_MIN)), "-2147483648");
  const struct {
    const char16_t* text;
    int value;
  } cases[] = {
      {u"42", 42},
      {u" -7 ", -7},
      {u"+3", 3},
      {u"2147483647", INT32_MAX},
      {u"-2147483648", INT32_MIN},
      {u"2147483648", 0},
      {u"-2147483649", 0},
      {u"99999999999999999999", 0},
      {u"1.0", 0},
      {u"1,000", 0},
      {u"abc", 0},
      {u"", 0},
      {u"-", 0},
      {u"1 2", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(intParse(c.text), c.value) << toUtf8(c.text);
}

// A locale that writes 1234,5 and groups with dots.
struct CommaDecimal : std::numpunct<wchar_t> {
  wchar_t do_decimal_point() const override { return L','; }
  wchar_t do_thousands_sep() const override { return L'.'; }
};

TEST(ValueText, TheCurrentLocaleGivesTheSeparators) {
  // The new locale owns the facet and deletes it with the last reference. The call returns the
  // locale it replaces, kept for the last line.
  const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  EXPECT_EQ(toUtf8(floatText(0.5f)), "0,5");
  EXPECT_EQ(toUtf8(floatText(12345678.0f)), "1,234568E+07");
  EXPECT_EQ(floatParse(u"1.234,5"), 1234.5f);
  EXPECT_EQ(floatParse(u"1.5"), 15.0f);  // the dot groups digits here
  // Writing and reading must agree under one locale; a text carried to another can change value,
  // as 1.5 becomes 15 above.
  for (float v : {0.3333333f, -1e-05f, 7.0f}) EXPECT_EQ(floatParse(floatText(v)), v);
  // The global locale outlives the test, and the comma would reach later tests in this process.
  std::locale::global(before);
}

TEST(ValueText, Utf16RoundTripAndMalformedInput) {
  const std::string text = "Tauch\xC3\xA4r \xF0\x9F\x90\x9F";  // a letter with umlaut and a fish beyond 16 bits
  EXPECT_EQ(toUtf16(text), u"Tauch\u00E4r \U0001F41F");
  EXPECT_EQ(toUtf8(toUtf16(text)), text);
  // A lead byte with nothing after it becomes one U+FFFD; in the overlong pair below, each byte
  // becomes one.
  EXPECT_EQ(toUtf16("a\xC3"), u"a\uFFFD");
  EXPECT_EQ(toUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // an overlong "/"
  // A surrogate without its partner becomes U+FFFD, here in its three UTF-8 bytes.
  EXPECT_EQ(toUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tf
