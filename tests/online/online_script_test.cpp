// The runner's --online script: what it answers, and which scripts it refuses.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/online/online_script.h"
#include "engine/online/online_service.h"
#include "tests/online/online_recorder.h"
#include "tests/online/temp_folder.h"

namespace tf {
namespace {

// Checks the loader that turns a JSON script into a backend for online requests. One test goes the
// whole way, from a file through OnlineService to the recorder's journal; the next talks to the
// backend directly with submit and collect; the last feeds the loader bad scripts and compares its
// complaints.
constexpr float kDt = 1.0f / 72.0f;

TEST(OnlineScript, FileDrivesTheScriptedBackend) {
  TempFolder folder;
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // loadOnlineScript reads it.
  std::ofstream(folder / "online.json") << R"({
    // comments are allowed
    "readyAfterFrames": 2,
    "user": {"id": 18446744073709551615, "name": "diver"},
    "reads": [
      {"entries": [{"score": 1234567, "user": "ana"}, {"rank": 7, "score": -3}]},
      {"error": "busy", "delayFrames": 1}
    ]
  })";
  World world(WorldOptions{.seed = 1, .dataDir = folder.path().string(), .logToStderr = false});
  // Has to come before the recorder's calls, which dereference the service without a check.
  world.addSystem(std::make_unique<OnlineService>(world, loadOnlineScript(folder.path() / "online.json"), "app"));
  auto& rec = world.createObject("R").add<OnlineRecorder>();
  rec.initializeAsync();
  rec.user();
  rec.read("B", 10);
  rec.read("B", 10);
  rec.read("B", 1);  // the last answer repeats
  // Four frames cover the 2 until ready and the 1 by which the busy read is delayed.
  for (int i = 0; i < 4; ++i) world.step(kDt);
  // The id is the largest unsigned 64-bit value and must come through digit for digit. An entry
  // without a rank takes its place in the list, here 1, a given rank of 7 is kept, and a missing
  // user prints as a dash.
  EXPECT_EQ(rec.journal,
            (std::vector<std::string>{"ready", "user 18446744073709551615 diver", "entries 1:ana=1234567 7:-=-3",
                                      "read error: busy", "read error: busy"}));
}

TEST(OnlineScript, EntriesAreCutToTheNumberAskedFor) {
  auto backend =
      loadOnlineScript(Json::parse(R"({"reads": [{"entries": [{"score": 3}, {"score": 2}, {"score": 1}]}]})"));
  OnlineRequest init;
  init.ticket = 1;
  OnlineRequest read;
  read.ticket = 2;
  read.kind = OnlineRequestKind::ReadEntries;
  read.maxEntries = 2;
  backend->submit(init, 0);
  backend->submit(read, 0);
  std::vector<OnlineAnswer> answers;
  backend->collect(0, answers);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1].entries.size(), 2u);
  // Ranks follow position, so scores 3 and 2 get ranks 1 and 2; the third entry is cut because
  // maxEntries is 2.
  EXPECT_EQ(answers[1].entries[1].rank, 2);
}

TEST(OnlineScript, RefusesScriptsThatDoNotFit) {
  struct Case {
    const char* script;
    const char* message;
  };
  // A message is the source name, the path to the offending value and the complaint: a score of
  // 1.5 is reported at /reads/0/entries/0/score.
  const Case cases[] = {
      {R"({"ready": 1})", "s: /ready: unknown key"},
      {R"({"readyAfterFrames": -1})", "s: /readyAfterFrames: expected a number of frames (0 or more)"},
      {R"({"user": {"id": -4, "name": "x"}})", "s: /user/id: expected an unsigned 64-bit integer"},
      {R"({"user": {"id": 4}})", "s: /user/name: expected a string"},
      {R"({"reads": {}})", "s: /reads: expected a list of reads"},
      {R"({"reads": [{"error": "x", "entries": []}]})", "s: /reads/0: a read holds either entries or an error"},
      {R"({"reads": [{"entries": [{"score": 1.5}]}]})", "s: /reads/0/entries/0/score: expected a 64-bit integer"},
      {R"({"reads": [{"entries": [{"score": 1, "user": 3}]}]})", "s: /reads/0/entries/0/user: expected a string"},
      {R"([])", "s: /: expected an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    try {
      loadOnlineScript(Json::parse(c.script), "s");
      ADD_FAILURE() << "accepted";
    } catch (const OnlineScriptError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_THROW(loadOnlineScript(std::filesystem::path("/nonexistent/online.json")), OnlineScriptError);
}

}  // namespace
}  // namespace tf
