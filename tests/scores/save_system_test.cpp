// The profile store: its record in memory, and the profile file across store lifetimes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <fstream>

#include "scores/utf16.h"
#include "tests/scores/profile_process.h"

namespace tf {
namespace {

// Drives a SaveSystem through the Process helper, which pairs a store with a world whose log the
// tests read, inside a TempFolder. Setters change the record in memory and SaveToDisk puts it in
// the profile file, so a test of persistence builds another Process on the same folder or compares
// the file's bytes. Typed getters read back the texts that setters stored and fall back to a
// default when the key is absent. The last tests damage the file or cut a write short, and check
// that neither the bytes on disk nor the record in memory is lost.
TEST(SaveSystem, FreshProfileGivesDefaultsAndWritesNothingUntilSomethingIsSet) {
  TempFolder folder;
  Process run(folder);
  EXPECT_TRUE(run.store.loaded());
  EXPECT_EQ(run.store.GetInt(u"cubeCount"), 0);
  EXPECT_EQ(run.store.GetColor(u"color"), (Color{1, 1, 1, 1}));
  EXPECT_EQ(run.store.GetVector3(u"vect3"), Vec3(0, 0, 0));
  EXPECT_EQ(run.store.GetVector2(u"vect2"), Vec2(0, 0));
  EXPECT_EQ(run.store.GetString(u"string"), u"");
  EXPECT_FALSE(run.store.GetBool(u"bool"));
  EXPECT_EQ(run.store.GetFloat(u"float", 2.5f), 2.5f);
  EXPECT_FALSE(run.store.HasKey(u"cubeCount"));
  // Saving an untouched store creates no file and logs no line; the same call after one SetInt
  // does both.
  run.store.SaveToDisk();
  EXPECT_TRUE(filesIn(folder.path()).empty());
  EXPECT_TRUE(run.world.log().captured().empty());
  run.store.SetInt(u"cubeCount", 1);
  run.store.SaveToDisk();
  EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"Profile.bin"});
  EXPECT_TRUE(run.world.log().contains("[SaveGame] --> Save game data: " + folder / "Profile.bin"));
}

TEST(SaveSystem, KeysKeepTheirFirstPlaceAndMatchExactly) {
  TempFolder folder;
  Process run(folder);
  SaveSystem& s = run.store;
  s.SetInt(u"k", 5);
  s.SetInt(u"other", 1);
  // Setting k again replaces its value in place, so the order stays k, other; removing and
  // appending would give other, k.
  s.SetInt(u"k", 9);
  // An empty key is dropped on write whatever the type: it adds no entry, and reading it gives the
  // caller's default, here 3, or 0 when none is passed.
  s.SetInt(u"", 5);
  s.SetString(u"", u"x");
  EXPECT_EQ(run.keys(), (std::vector<std::string>{"k", "other"}));
  EXPECT_EQ(s.GetInt(u"k"), 9);
  EXPECT_EQ(s.GetInt(u"", 3), 3);
  EXPECT_EQ(s.GetInt(u""), 0);
  EXPECT_FALSE(s.HasKey(u""));

  s.SetInt(u"cubeCount", 4);
  EXPECT_TRUE(s.HasKey(u"cubeCount"));
  // Keys compare by case, so cubecount and CubeCount both miss the stored cubeCount and give the
  // default.
  EXPECT_FALSE(s.HasKey(u"cubecount"));
  EXPECT_EQ(s.GetInt(u"cubecount", 7), 7);
  EXPECT_EQ(s.GetInt(u"CubeCount"), 0);
}

TEST(SaveSystem, StoredTextsReadAsTheirKind) {
  TempFolder folder;
  Process run(folder);
  SaveSystem& s = run.store;

  s.SetString(u"k", u"abc");
  EXPECT_EQ(s.GetInt(u"k", 7), 0);  // a text that does not read is 0, not the default
  EXPECT_EQ(s.GetFloat(u"k", 7.0f), 0.0f);
  // A present key shuts out the default for bools too: abc is not 1, so the result is false even
  // with true passed in.
  EXPECT_FALSE(s.GetBool(u"k", true));

  s.SetVector3(u"v3", Vec3(1.5f, -2, 0.25f));
  // A vector is kept as one text, its components joined by | in x, y, z order.
  EXPECT_EQ(run.stored(u"v3"), "1.5|-2|0.25");
  EXPECT_EQ(s.GetVector3(u"v3"), Vec3(1.5f, -2, 0.25f));
  EXPECT_EQ(s.GetVector2(u"v3", Vec2(8, 9)), Vec2(8, 9));  // three pieces are not a 2-vector
  // A colour needs four pieces, so the three of v3 give the same all-ones colour as an absent key.
  EXPECT_EQ(s.GetColor(u"v3"), (Color{1, 1, 1, 1}));
  // The number of pieces decides between value and default; a piece that does not read costs only
  // its own component. 4|x has two pieces and gives (4, 0), and the empty piece after 4| counts as
  // well.
  s.SetString(u"v2", u"4|x");
  EXPECT_EQ(s.GetVector2(u"v2"), Vec2(4, 0));
  s.SetString(u"v2", u"4|");
  EXPECT_EQ(s.GetVector2(u"v2"), Vec2(4, 0));
  s.SetColor(u"c", Color{0.5f, 0.25f, 1, 0});
  EXPECT_EQ(run.stored(u"c"), "0.5|0.25|1|0");
  EXPECT_EQ(s.GetColor(u"c"), (Color{0.5f, 0.25f, 1, 0}));

  s.SetBool(u"b", true);
  EXPECT_EQ(run.stored(u"b"), "1");
  EXPECT_TRUE(s.GetBool(u"b"));
  s.SetBool(u"b", false);
  EXPECT_EQ(run.stored(u"b"), "0");
  EXPECT_FALSE(s.GetBool(u"b", true));
  // Bool reading does not trim: a 1 followed by a space is not 1.
  s.SetString(u"b", u"1 ");
  EXPECT_FALSE(s.GetBool(u"b"));

  s.SetFloat(u"f", 12345678.0f);
  // Floats are kept to seven significant digits, so 12345678 is stored as 1.234568E+07 and comes
  // back as 12345680. A caller can read a value slightly different from the one it set.
  EXPECT_EQ(run.stored(u"f"), "1.234568E+07");
  EXPECT_EQ(s.GetFloat(u"f"), 12345680.0f);
  s.SetFloat(u"f", 0.1f);
  EXPECT_EQ(run.stored(u"f"), "0.1");
  EXPECT_EQ(s.GetFloat(u"f"), 0.1f);
  s.SetInt(u"i", -7);
  EXPECT_EQ(run.stored(u"i"), "-7");
}

TEST(SaveSystem, ValuesAreScrambledEveryCharacter) {
  const std::u16string text = u"Hello | 0.5 \u00E4";
  // Crypt is its own inverse: applied to its own output it gives the text back, so one function
  // serves both writing and reading. The length must stay the same.
  const std::u16string scrambled = SaveSystem::Crypt(text);
  ASSERT_EQ(scrambled.size(), text.size());
  for (size_t i = 0; i < text.size(); ++i) EXPECT_NE(scrambled[i], text[i]);
  EXPECT_EQ(SaveSystem::Crypt(scrambled), text);
  EXPECT_EQ(SaveSystem::Crypt(u""), u"");
}

TEST(SaveSystem, ValuesSurviveIntoTheNextProcess) {
  TempFolder folder;
  DataState written;
  {
    // The inner scope ends the first store's life before the second opens the same file, so the
    // second can know only what reached the disk.
    Process first(folder);
    SaveSystem& s = first.store;
    s.SetInt(u"cubeCount", 121);
    // Stored with seven digits as 0.3333333, which is not the same float as 1.0f / 3.0f; the read
    // below therefore compares with the shorter number.
    s.SetFloat(u"float", 1.0f / 3.0f);
    s.SetBool(u"bool", true);
    s.SetVector2(u"vect2", Vec2(0.5f, -1));
    s.SetVector3(u"vect3", Vec3(1e-05f, 2, 3));
    s.SetColor(u"color", Color{0.1f, 0.2f, 0.3f, 1});
    // The fish lies beyond 16 bits and takes two UTF-16 units; both halves must come through the
    // scrambling and the file.
    s.SetString(u"string", u"Tauch\u00E4r \U0001F41F");
    s.SaveToDisk();
    // Copied out while the first store still exists, to compare the whole record, order included,
    // with the second one's.
    written = s.data();
  }
  Process second(folder);
  SaveSystem& s = second.store;
  EXPECT_TRUE(second.world.log().contains("[SaveGame] --> Loading the save file: " + folder / "Profile.bin"));
  EXPECT_EQ(s.data(), written);
  EXPECT_EQ(s.GetInt(u"cubeCount"), 121);
  EXPECT_EQ(s.GetFloat(u"float"), 0.3333333f);
  EXPECT_TRUE(s.GetBool(u"bool"));
  EXPECT_EQ(s.GetVector2(u"vect2"), Vec2(0.5f, -1));
  EXPECT_EQ(s.GetVector3(u"vect3"), Vec3(1e-05f, 2, 3));
  EXPECT_EQ(s.GetColor(u"color"), (Color{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_EQ(s.GetString(u"string"), u"Tauch\u00E4r \U0001F41F");
}

TEST(SaveSystem, OnlyTheFirstInitializeCounts) {
  TempFolder folder;
  Process run(folder, u"First.bin");
  run.store.SetInt(u"k", 1);
  // The store already runs on First.bin, so this call must change neither the file name nor the
  // record; if it took effect, the save below would land in Second.bin.
  run.store.Initialize(u"Second.bin");
  EXPECT_EQ(run.store.file(), u"First.bin");
  EXPECT_EQ(run.store.GetInt(u"k"), 1);
  run.store.SaveToDisk();
  EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"First.bin"});
}

TEST(SaveSystem, FileNamesThatLeaveTheDataFolderAreRefused) {
  // Parent steps, a subfolder, a backslash, an empty name and a lone dot all fall back to
  // Profile.bin, with a log line that quotes the refused name.
  for (const char16_t* name : {u"../Profile.bin", u"sub/Profile.bin", u"..", u"a\\b", u"", u"."}) {
    TempFolder folder;
    Process run(folder, name);
    EXPECT_EQ(run.store.file(), u"Profile.bin");
    EXPECT_EQ(run.store.GetPath(), folder / "Profile.bin");
    EXPECT_TRUE(run.world.log().contains("[SaveGame] --> \"" + toUtf8(name) +
                                         "\" is not a plain file name; using Profile.bin"));
  }
}

TEST(SaveSystem, UnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
  TempFolder probe;
  {
    Process run(probe);
    run.store.SetInt(u"k", 1);
    run.store.SaveToDisk();
  }
  // A real profile's bytes are the base for two of the damaged inputs, one byte too long and one
  // byte short. The others are an empty file, plain text and a file one byte over the size limit.
  const std::string record = contents(probe.path() / "Profile.bin");
  for (const std::string& bad :
       {std::string(), std::string("not a profile at all, just text"), record + "x",
        record.substr(0, record.size() - 1), std::string(SerializatorBinary::kMaxFileBytes + 1, '\x01')}) {
    TempFolder folder;
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before Process opens the file.
    std::ofstream(folder / "Profile.bin", std::ios::binary) << bad;
    std::ofstream(folder / "Profile.bin.unreadable") << "an earlier one";  // never overwritten
    Process run(folder);
    EXPECT_TRUE(run.store.loaded());
    EXPECT_TRUE(run.store.data().items.empty());
    EXPECT_EQ(filesIn(folder.path()), (std::vector<std::string>{"Profile.bin.unreadable", "Profile.bin.unreadable-2"}));
    EXPECT_EQ(contents(folder.path() / "Profile.bin.unreadable-2"), bad);
    EXPECT_EQ(contents(folder.path() / "Profile.bin.unreadable"), "an earlier one");
    // ASSERT rather than EXPECT, because the next check indexes the first captured line.
    ASSERT_EQ(run.world.log().captured().size(), 1u);
    EXPECT_NE(run.world.log().captured()[0].text.find("moved aside to " + folder / "Profile.bin.unreadable-2"),
              std::string::npos);
    run.store.SetInt(u"k", 2);
    run.store.SaveToDisk();
    // A temporary Process reads the file anew, which shows that saving works normally once the bad
    // file is out of the way.
    EXPECT_EQ(Process(folder).store.GetInt(u"k"), 2);
  }
}

// A file size limit makes the write fail part way, as a full disk would.
struct FileSizeLimit {
  // The limit covers the whole test process, so the old limit and handler are kept for the
  // destructor to put back. Only the soft limit is lowered: an unprivileged process could not
  // raise a lowered hard limit again.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit limit = before;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    oldHandler = signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG
  }
  ~FileSizeLimit() {
    // The limit is lifted before the old handler returns, so no write in between can meet SIGXFSZ
    // with its default action, which ends the process.
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, oldHandler);
  }
  rlimit before{};
  sighandler_t oldHandler;
};

TEST(SaveSystem, FailedWriteLeavesTheOldFileAndReportsTheError) {
  TempFolder folder;
  Process run(folder);
  run.store.SetInt(u"cubeCount", 120);
  run.store.SaveToDisk();
  const std::string before = contents(folder.path() / "Profile.bin");
  // At two bytes a character this adds about 8000 bytes, far more than the limit below allows, so
  // the write must run out of room.
  run.store.SetString(u"string", std::u16string(4000, u'x'));
  const DataState record = run.store.data();
  const int linesBefore = static_cast<int>(run.world.log().captured().size());
  {
    // Sixteen bytes above the old size lets a write begin but not finish. The scope lifts the
    // limit again before the later save.
    FileSizeLimit limit(before.size() + 16);
    EXPECT_THROW(run.store.SaveToDisk(), ProfileFileError);
  }
  EXPECT_EQ(contents(folder.path() / "Profile.bin"), before);
  EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"Profile.bin"});  // no temporary file left
  // The failure travels by exception alone: the store logs nothing, so the caller has to report
  // it.
  EXPECT_EQ(static_cast<int>(run.world.log().captured().size()), linesBefore);
  EXPECT_EQ(run.store.data(), record);
  run.store.SaveToDisk();  // room again: the next save goes through
  EXPECT_EQ(Process(folder).store.GetString(u"string").size(), 4000u);
}

}  // namespace
}  // namespace tf
