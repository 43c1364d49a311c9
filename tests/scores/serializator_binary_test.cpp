// The profile file's bytes: the layout profiles have always had, and files that lie about their
// lengths or their size.
#include <gtest/gtest.h>

#include "scores/serializator_binary.h"
#include "tests/scores/profile_process.h"

namespace tf {
namespace {

// Numbers as the file holds them: little-endian unless said otherwise.
std::string number(uint64_t value, int bytes = 8, bool little = true) {
  std::string out;
  // Little-endian output takes the lowest byte first, the other order the highest. For 'k' in two
  // bytes that is 6B 00, or 00 6B with little false.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * (little ? i : bytes - 1 - i))));
  return out;
}

TEST(SerializatorBinary, ProfilesWrittenBeforeReadBackByteForByte) {
  // Written by earlier builds of the game: after a match, and one key of every kind.
  for (const char* file : {"tests/fixtures/profile/after-a-match.bin", "tests/fixtures/profile/every-kind.bin"}) {
    SCOPED_TRACE(file);
    // The paths are relative, so the test must run from the folder that holds tests.
    const std::string bytes = contents(file);
    ASSERT_FALSE(bytes.empty());
    const DataState record = SerializatorBinary::FromBytes(bytes, file);
    ASSERT_FALSE(record.items.empty());
    EXPECT_EQ(record.items[0].Key, u"cubeCount");
    // Writing the parsed record must give the same bytes again, so a change of layout shows here
    // even if old files could still be read.
    EXPECT_EQ(SerializatorBinary::ToBytes(record), bytes);
  }
  const DataState every = SerializatorBinary::LoadBinary("tests/fixtures/profile/every-kind.bin");
  ASSERT_EQ(every.items.size(), 7u);
  // FromBytes leaves values scrambled as they are in the file; Crypt turns this one back into its
  // text.
  EXPECT_EQ(SaveSystem::Crypt(every.items[6].Value), u"Tauch\u00E4r \U0001F41F");

  // A big-endian machine's file: the order byte 0 and every number turned round.
  const std::string big = std::string(1, '\0') + number(1, 8, false) + number(1, 8, false) + number(u'k', 2, false) +
                          number(2, 8, false) + number(u'4', 2, false) + number(u'2', 2, false);
  // The layout is an order byte, the entry count, then for each entry a key length, the key, a
  // value length and the value. Lengths count 16-bit characters, not bytes: the value 42 has
  // length 2 and takes four bytes.
  EXPECT_EQ(SerializatorBinary::FromBytes(big, "big"), (DataState{{SaveData(u"k", u"42")}}));
}

// An entry needs at least 16 bytes for its two lengths, so a count of 1 with 8 bytes left is
// refused at the count, before the key length matters. Characters take two bytes, so a value of 3
// needs 6 and the 2 present are too few. The largest 64-bit count must be refused as well, so the
// comparison must not wrap round.
TEST(SerializatorBinary, LengthsAreWeighedAgainstTheBytesThatFollow) {
  const std::string one = number(1);
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"nothing", "", "is empty"},
      {"an order byte that is neither", std::string(1, '\x02') + number(0), "it starts with 2, not 0 or 1"},
      {"cut inside the count", "\x01\x01\x00", "it ends inside the number of entries"},
      // 17 bytes that once asked for 4 GB: one entry and a key of 2^31 characters.
      {"an entry that cannot fit", "\x01" + one + number(uint64_t{1} << 31),
       "it says 1 entries, but only 8 bytes follow"},
      {"a key longer than the file", "\x01" + one + number(uint64_t{1} << 31) + number(0),
       "a key of 2147483648 characters, but only 8 bytes follow"},
      {"a count beyond any file", "\x01" + number(~uint64_t{0}) + number(0) + number(0),
       "entries, but only 16 bytes follow"},
      {"a value longer than the file", "\x01" + one + number(0) + number(3) + "ab",
       "a value of 3 characters, but only 2 bytes follow"},
      {"a character cut in half", "\x01" + one + number(0) + number(1) + "a",
       "a value of 1 characters, but only 1 bytes follow"},
      {"a byte after the record", "\x01" + number(0) + "x", "holds more than a profile record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      SerializatorBinary::FromBytes(c.bytes, "Profile.bin");
      // Without this, a case that throws nothing would pass unnoticed.
      ADD_FAILURE() << "read";
    } catch (const ProfileFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      // rfind from position 0 can match only at the start, so the message must open with the name
      // passed in.
      EXPECT_EQ(std::string(e.what()).rfind("Profile.bin: ", 0), 0u) << e.what();
    }
  }
  // A count of zero with nothing after it is a complete record, unlike a file of no bytes.
  EXPECT_EQ(SerializatorBinary::FromBytes("\x01" + number(0), "empty record").items.size(), 0u);
}

TEST(SerializatorBinary, AFileLargerThanAnyProfileIsRefusedUnread) {
  TempFolder folder;
  const std::string path = folder / "Profile.bin";
  std::ofstream(path, std::ios::binary) << SerializatorBinary::ToBytes(DataState{{SaveData(u"k", u"v")}});
  // Stretching a valid record by resizing makes the size the thing to refuse, one byte over the
  // limit.
  std::filesystem::resize_file(path, SerializatorBinary::kMaxFileBytes + 1);
  try {
    SerializatorBinary::LoadBinary(path);
    ADD_FAILURE() << "read";
  } catch (const ProfileFileError& e) {
    EXPECT_NE(std::string(e.what()).find("is larger than any profile (1048577 bytes; at most 1048576); not read"),
              std::string::npos)
        << e.what();
  }
  EXPECT_THROW(SerializatorBinary::LoadBinary(folder.path().string()), ProfileFileError);  // a folder
}

}  // namespace
}  // namespace tf
