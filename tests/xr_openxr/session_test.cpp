// A whole headset session through the system's loader and the test runtime: start, the state
// machine, the frames, the way out, and what happens when the runtime is missing or goes away.
#include <csignal>
#include <filesystem>

#include "scores/save_system.h"
#include "tests/xr_openxr/headset_fixture.h"

namespace tf {
namespace {

using testing::HeadsetRun;

TEST(HeadsetSession, RunsFromTheMenuToTheRuntimesExitAndQuitsAsThePlayerDoes) {
  HeadsetRun run;
  // The runtime's exit is the one event scripted here, so the run ends without the game itself
  // asking to quit.
  run.at(120)["exit"] = true;
  run.play();
  ASSERT_EQ(run.summary.startError, "");
  EXPECT_TRUE(run.summary.quitCleanly);

  const std::vector<Json> instance = run.with("instance");
  // front() and back() below need at least one record, so an empty list ends the test here.
  ASSERT_FALSE(instance.empty());
  EXPECT_EQ(instance.front()["instance"], "create");
  EXPECT_EQ(instance.front()["application"], "Tidefire");
  EXPECT_EQ(instance.back()["instance"], "destroy");
  std::vector<std::string> session;
  for (const Json& r : run.with("session")) session.push_back(r["session"]);
  // The whole list is compared, so a repeated, missing or misplaced step fails. There is no
  // requestExit in it, since here the runtime ends the session and the game never asks.
  EXPECT_EQ(session, (std::vector<std::string>{"create", "begin", "end", "destroy"}));
  EXPECT_EQ(run.with("session").front()["binding"], "egl");

  std::vector<std::string> profiles;
  for (const Json& r : run.with("bindings")) profiles.push_back(r["bindings"]);
  EXPECT_EQ(profiles.size(), 7u) << "the simple controller and every motion controller of core OpenXR";
  EXPECT_EQ(run.with("format").front()["format"], 0x8C43) << "sRGB colour images where offered";

  const std::vector<Json> frames = run.with("submitted");
  // The bound follows from the exit scripted at 120 and has to move with it. As an ASSERT it also
  // guards the front() calls below.
  ASSERT_GE(frames.size(), 119u) << "a frame submitted for every frame waited for";
  EXPECT_EQ(frames.front()["submitted"], 1) << "one projection layer";
  EXPECT_EQ(frames.front()["views"].size(), 2u);
  EXPECT_TRUE(frames.front()["views"][0]["depth"]) << "depth goes with the layer where the runtime takes it";
  EXPECT_TRUE(run.logged("Unmount")) << "the session's end took the game's focus";
}

TEST(HeadsetSession, CtrlCInATerminalQuitsAsThePlayerDoesAndWritesTheProfile) {
  HeadsetRun run;
  run.eachFrame = [](World& world) {
    // Set 20 frames before the signal, so the value is already in place when the quit has to write
    // it.
    if (world.time().frame == 20) SaveSystem::of(world).SetInt(u"cubeCount", 77);
    // raise() returns only after a handler has run. One must be installed by frame 40, or the
    // signal's default action would end the test process itself.
    if (world.time().frame == 40) std::raise(SIGINT);
  };
  run.play();
  ASSERT_EQ(run.summary.startError, "");
  EXPECT_EQ(run.summary.bestAfter, 77);
  EXPECT_TRUE(std::filesystem::exists(run.dir + "/Profile.bin"));
  EXPECT_EQ(run.with("instance").back()["instance"], "destroy") << "the headset let go in order";
  // No exit is scripted, so the signal has to stop the run; 60 leaves fewer than 20 frames after
  // frame 40 for the way out.
  EXPECT_LT(run.with("submitted").size(), 60u);
}

TEST(HeadsetSession, TheGamesOwnQuitAsksTheRuntimeToEndTheSessionAndDoesNotWaitForeverOnOne) {
  struct Case {
    const char* name;
    bool answersExit;
    // The session records expected, in order. Without an answer there is no "end", and destroy
    // follows requestExit directly.
    std::vector<std::string> sessions;
  } cases[] = {
      {"a runtime that answers", true, {"create", "begin", "requestExit", "end", "destroy"}},
      {"a runtime that says nothing", false, {"create", "begin", "requestExit", "destroy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadsetRun run;
    run.script["answersExit"] = c.answersExit;
    run.eachFrame = [](World& world) {
      if (world.time().frame == 20) SaveSystem::of(world).SetInt(u"cubeCount", 55);
      if (world.time().frame == 40) world.quit();  // as the menu's quit does
    };
    run.play();
    // A failed ASSERT returns from the whole test, so the cases after this one would not run.
    ASSERT_EQ(run.summary.startError, "");
    std::vector<std::string> sessions;
    for (const Json& r : run.with("session")) sessions.push_back(r["session"]);
    EXPECT_EQ(sessions, c.sessions);
    // The log line is wanted exactly when no answer comes: answersExit false expects true here,
    // and true expects false.
    EXPECT_EQ(run.logged("did not end the session in time"), !c.answersExit);
    EXPECT_EQ(run.summary.bestAfter, 55) << "the profile written either way";
    EXPECT_EQ(run.with("instance").back()["instance"], "destroy");
  }
}

TEST(HeadsetSession, ALostInstanceOrSessionMidMatchFreezesTheGameUntilItIsBackAndKeepsTheProfile) {
  struct Case {
    // Both the key scripted at frame 100 and the label in the trace.
    const char* loss;
    // The lost session is destroyed without an "end"; the second one, closed by the exit at 200,
    // has it.
    std::vector<std::string> sessions;
  } cases[] = {
      {"loseInstance", {"create", "begin", "destroy", "create", "begin", "end", "destroy"}},
      {"lossPending", {"create", "begin", "destroy", "create", "begin", "end", "destroy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loss);
    HeadsetRun run;
    run.firstScene = 1;
    run.at(100)[c.loss] = true;
    run.at(101)["recentre"] = true;  // told to a session that is gone: nothing to do
    // This one comes 60 frames after the loss and 40 before the exit, so it is meant for the new
    // session.
    run.at(160)["recentre"] = true;
    run.at(200)["exit"] = true;
    bool frozen = false, resumed = false;
    run.eachFrame = [&](World& world) {
      // Set before the loss at 100, so the value has to outlive the change of session to reach the
      // profile.
      if (world.time().frame == 50) SaveSystem::of(world).SetInt(u"cubeCount", 4321);
      frozen = frozen || world.time().scale == 0;
      // Needs `frozen` first, so the scale of 1 before the loss does not count: scales of 1, 0, 1
      // set it only at the last.
      resumed = resumed || (frozen && world.time().scale == 1);
    };
    run.play();
    ASSERT_EQ(run.summary.startError, "");
    std::vector<std::string> sessions;
    for (const Json& r : run.with("session")) sessions.push_back(r["session"]);
    EXPECT_EQ(sessions, c.sessions);
    // The instance is replaced in both cases, which gives 4 records; loseInstance adds one for the
    // loss itself. The std::string makes == compare the text and not two pointers.
    EXPECT_EQ(run.with("instance").size(), std::string(c.loss) == "loseInstance" ? 5u : 4u)
        << "created, (lost,) destroyed, created again, destroyed";
    EXPECT_TRUE(frozen) << "no headset, no game";
    EXPECT_TRUE(resumed) << "back in the headset";
    EXPECT_TRUE(run.logged("recentred"));
    EXPECT_EQ(run.summary.sceneErrors, 0);
    EXPECT_EQ(run.summary.bestAfter, 4321) << "the profile written at the quit";
    EXPECT_TRUE(std::filesystem::exists(run.dir + "/Profile.bin"));
  }
}

TEST(HeadsetSession, WithoutARuntimeOrAHeadsetItDoesNotStartAndSaysWhy) {
  struct Case {
    const char* name;
    const char* manifest;  // for XR_RUNTIME_JSON; nullptr: the test runtime
    bool headset;
    std::string error;
  } cases[] = {
      {"no runtime", "/nonexistent/runtime.json", true, "no OpenXR runtime (XR_ERROR_RUNTIME_UNAVAILABLE)"},
      {"a runtime without a headset", nullptr, false,
       "no headset: the OpenXR runtime Tidefire test runtime has no head-mounted display"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadsetRun run;
    run.script["headset"] = c.headset;
    // A nullptr keeps the manifest that the fixture already holds.
    run.manifest = c.manifest ? c.manifest : run.manifest;
    run.play();
    // Only the reason has to appear somewhere in the message, so the wording around it may change.
    EXPECT_NE(run.summary.startError.find(c.error), std::string::npos) << run.summary.startError;
    EXPECT_FALSE(headsetAvailable()) << "so bare tidefire plays in a window or headless";
  }
  // The counter-check: with the fixture's own manifest and script the answer must be true, so a
  // headsetAvailable() stuck at false fails here.
  HeadsetRun there;
  there.start();
  EXPECT_TRUE(headsetAvailable());
}

}  // namespace
}  // namespace tf
