// JSON text from outside: the trees it gives, to the type and the bit, and the texts it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/data_error.h"
#include "engine/core/json_text.h"

namespace tf {
namespace {

// The same types all the way down (an unsigned integer is not a signed one, 1 is not 1.0) and
// the same values to the bit (-0.0 is not 0.0).
::testing::AssertionResult sameTree(const Json& got, const Json& want, const std::string& at = "") {
  // The library's == takes 1 and 1.0 as equal, so the types are compared first.
  if (got.type() != want.type())
    return ::testing::AssertionFailure() << at << ": " << got.type_name() << " instead of " << want.type_name();
  if (got.is_object()) {
    // With equal sizes, finding each wanted member also proves that there is no extra one, so
    // walking the wanted side is enough.
    if (got.size() != want.size()) return ::testing::AssertionFailure() << at << ": other members";
    for (auto it = want.begin(); it != want.end(); ++it) {
      if (!got.contains(it.key())) return ::testing::AssertionFailure() << at << ": no member " << it.key();
      // The path grows on the way down, so a failure names its place, as in /objects/0/name.
      if (auto r = sameTree(got[it.key()], *it, at + "/" + it.key()); !r) return r;
    }
  } else if (got.is_array()) {
    if (got.size() != want.size()) return ::testing::AssertionFailure() << at << ": other length";
    for (size_t i = 0; i < got.size(); ++i)
      if (auto r = sameTree(got[i], want[i], at + "/" + std::to_string(i)); !r) return r;
  } else if (got.dump() != want.dump()) {
    // Scalars are compared as text: the library prints enough digits to tell two doubles apart,
    // and keeps the sign of -0.0, which == would ignore.
    return ::testing::AssertionFailure() << at << ": " << got.dump() << " instead of " << want.dump();
  }
  return ::testing::AssertionSuccess();
}

// The library's own parse of the same text is the expected tree, so no expected value is written
// by hand.
TEST(JsonText, GivesTheTreesOfTheJsonLibrary) {
  // The long integers sit on the edges of 64 bits: 18446744073709551615 still fits an unsigned
  // integer, while one more turns into a floating-point number.
  const char* texts[] = {
      R"({"scene": "Game", "objects": [{"name": "A", "position": [0, -0, 1.5], "children": []}], "pools": {}})",
      " \t\r\n[ 1 , 2 ]\n ",
      R"([0, -0, 0.0, -0.0, 7, -7, 1e3, 1E+2, 2.5e-3, 0.1, 123456789.123456789, 3.4028235e38, 1e-320])",
      R"([18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809])",
      R"({"a": 1, "b": {"c": [true, false, null, {}], "d": []}, "a": "second wins"})",
      R"(["plain", "", "quote \" backslash \\ slash \/ \b\f\n\r\t", "\u00e9\ud83d\ude00", "caf)"
      "\xc3\xa9\"]",
      R"("just a string")",
      "42",
      "null",
      "\xef\xbb\xbf{\"after a byte order mark\": true}",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(sameTree(parseJsonText(text, "t.json"), Json::parse(text)));
  }
  // And every file of the game's content (the tests run in the source folder).
  for (const auto& entry : std::filesystem::recursive_directory_iterator("content"))
    if (entry.path().extension() == ".json") {
      SCOPED_TRACE(entry.path().string());
      std::ifstream in(entry.path());
      const Json want = Json::parse(in);
      EXPECT_TRUE(sameTree(readJsonFile(entry.path().string()), want));
    }
}

// Passing means a DataError whose message begins with the name handed in; a text that is accepted
// reaches ADD_FAILURE instead.
TEST(JsonText, RefusesWhatIsNotJsonNamingTheFile) {
  // Besides broken syntax there are a number too large for a double (1e400), a second value after
  // the first (1 2), a raw line break within a string and a byte that is not UTF-8.
  const char* texts[] = {"",       "  ",       "[1,]",     "{\"a\": 1,}", "01",        "1.",    ".5",
                         "-",      "+1",       "0x10",     "1e",          "1e+",       "--1",   "[-]",
                         "NaN",    "Infinity", "tru",      "nul",         "falsey",    "[1 2]", "{\"a\" 1}",
                         "{1: 2}", "\"abc",    "\"a\nb\"", "\"\\x\"",     "\"\\u12\"", "1 2",   "[",
                         "{",      "[1e400]",  "{\"a\":}", "\"\xff\""};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    try {
      parseJsonText(text, "bad.json");
      ADD_FAILURE() << "taken";
    } catch (const DataError& e) {
      // Searching backwards from position 0 can match only at the very start, so 0 means the
      // message begins with the file's name.
      EXPECT_EQ(std::string(e.what()).rfind("bad.json: ", 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace tf
