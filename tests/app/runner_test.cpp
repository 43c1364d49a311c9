// The scenario runner, driven in-process as a developer would drive it from the shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/build_id.h"
#include "app/runner.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/replay/replay.h"
#include "tests/online/temp_folder.h"

namespace tf {
namespace {

// Counts up by `step` every frame; Bump adds, Hide deactivates its object.
struct RunnerProbe : Component {
  // Registered as a field, so --set can give it a value; at the default 0 the probe still logs
  // each frame but its total stands still.
  int step = 0;
  int total = 0;
  // Adds before it logs, so the tick in a frame already holds that frame's step: with step 2,
  // frame 0 logs "tick 2" and frame 1 "tick 4".
  void everyFrame() override {
    total += step;
    world().log().info("tick " + std::to_string(total));
  }
  // Logs nothing itself: the added amount shows in the next tick and in a watch of the total.
  void Bump(int n) { total += n; }
  // A deactivated object gets no everyFrame, so the ticks end in the frame where this runs before
  // the update.
  void Hide() { object().setActive(false); }
};

// What a shell would see of one run: the exit status, the JSON lines meant for stdout and the
// messages meant for stderr, kept apart so that a test can check one without the other.
struct RunResult {
  int code;
  std::string out, err;
};

// Registers the probe before the scenario runs, because the scene file and the arguments name it
// by its registered type, field and operation names. Some tests call this several times in one
// process, so registering the same type again has to work.
RunResult run(std::vector<std::string> args) {
  registry()
      .type<RunnerProbe>("RunnerProbe")
      .field("step", &RunnerProbe::step)
      .field("total", &RunnerProbe::total)
      .TF_OP(Bump)
      .TF_OP(Hide);
  std::ostringstream out, err;
  const int code = runScenario(args, out, err);
  return {code, out.str(), err.str()};
}

// A relative path, like the other fixtures here: the tests have to be started from the folder that
// holds tests/.
const std::string kScene = "tests/fixtures/runner/counter.json";

// Compares the whole of stdout, so a line too many, a missing one or a change of order fails as
// much as a wrong value.
TEST(Runner, WatchSetAndInvokeRoundTrip) {
  const RunResult r = run({"--scene", kScene, "--frames", "5", "--set", "/Player/Counter:RunnerProbe.step=2", "--input",
                           "tests/fixtures/runner/input.json", "--watch", "/Player/Counter:RunnerProbe.total",
                           "--watch", "/Player/Counter.active", "--watch", "time.scale"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Within a frame, events and logs come before the watches, which keep their order on the command
  // line and print only in frame 0 and when their value changes. In frame 2 the total goes from 4
  // to 106: the step of 2 and 100 from the input script, already counted in that frame's tick. In
  // frame 3 the object is inactive, so there is no tick and the total stays at 106 unprinted.
  // Frame 4 changes nothing and prints nothing.
  EXPECT_EQ(r.out,
            "{\"frame\":0,\"event\":\"scene-replaced\",\"index\":0,\"scene\":\"Counter\"}\n"
            "{\"frame\":0,\"log\":\"tick 2\"}\n"
            "{\"frame\":0,\"watch\":\"/Player/Counter:RunnerProbe.total\",\"value\":2}\n"
            "{\"frame\":0,\"watch\":\"/Player/Counter.active\",\"value\":true}\n"
            "{\"frame\":0,\"watch\":\"time.scale\",\"value\":1.0}\n"
            "{\"frame\":1,\"log\":\"tick 4\"}\n"
            "{\"frame\":1,\"watch\":\"/Player/Counter:RunnerProbe.total\",\"value\":4}\n"
            "{\"frame\":2,\"log\":\"tick 106\"}\n"
            "{\"frame\":2,\"watch\":\"/Player/Counter:RunnerProbe.total\",\"value\":106}\n"
            "{\"frame\":3,\"event\":\"deactivated\",\"object\":\"/Player/Counter\"}\n"
            "{\"frame\":3,\"watch\":\"/Player/Counter.active\",\"value\":false}\n"
            "{\"frame\":3,\"watch\":\"time.scale\",\"value\":0.0}\n");
}

// Each case is wrong in one argument or in the file it names, and has to be refused with status 2
// before anything reaches stdout.
TEST(Runner, BadArgumentsExitNonZeroWithOneMessage) {
  TempFolder folder;
  // 1e400 is valid JSON but beyond the largest double, about 1.8e308. The stream is a temporary,
  // closed at the end of the statement, so the file is complete before a run reads it.
  std::ofstream(folder / "huge.json") << R"({"2": [{"timeScale": 1e400}]})";
  // 12500 arrays inside one another, closed properly: the depth alone has to bring the error,
  // where a reader that recursed without a limit could exhaust the stack.
  std::ofstream(folder / "deep.json") << R"({"1": )" + std::string(12500, '[') + std::string(12500, ']') + "}";
  struct Case {
    std::vector<std::string> args;
    // A fragment of the expected stderr, not all of it. For the deeply nested values it is just
    // the start of the JSON path, so the case doesn't depend on the depth at which the reader
    // gives up.
    std::string message;
  } cases[] = {
      {{"--frames", "3"}, "give either --scene FILE or --build FILE"},
      {{"--scene", "tests/fixtures/runner/missing.json"}, "tests/fixtures/runner/missing.json: cannot open the file"},
      {{"--scene", kScene, "--frames", "x"}, "--frames expects a number, not \"x\""},
      {{"--scene", kScene, "--watch", "/Player/Counter:RunnerProbe.nope"},
       "--watch: RunnerProbe has no field \"nope\""},
      {{"--scene", kScene, "--watch", "clock"}, "--watch: unknown global \"clock\""},
      {{"--scene", kScene, "--set", "/Player/Counter:RunnerProbe.step=\"x\""},
       "--set: /Player/Counter:RunnerProbe.step: expected an int (int)"},
      {{"--scene", kScene, "--set", "/Nobody:RunnerProbe.step=1"},
       "--set /Nobody:RunnerProbe.step: no scene has an object at /Nobody"},
      {{"--scene", kScene, "--input", "tests/fixtures/runner/counter.json"},
       "tests/fixtures/runner/counter.json: /objects: expected a frame number as the key"},
      {{"--scene", kScene, "--input", folder / "huge.json"},
       folder / "huge.json: /2/0/timeScale: expected a number within a double's range, not 1e400"},
      {{"--scene", kScene, "--input", folder / "deep.json"}, folder / "deep.json: /1/0/0/0/0/0/0/0"},
      {{"--scene", kScene, "--online", folder / "huge.json"},
       "--online: " + folder / "huge.json: /2/0/timeScale: expected a number within"},
      {{"--scene", kScene, "--set",
        "/Player/Counter:RunnerProbe.step=" + std::string(300, '[') + std::string(300, ']')},
       "--set /Player/Counter:RunnerProbe.step: /0/0/0"},
      {{"--scene", kScene, "--watch", "/Fish:Renderer.material[first]._Color"},
       "--watch: expected OBJECTPATH:Renderer.material[n].PROPERTY in \"/Fish:Renderer.material[first]._Color\""},
      {{"--scene", kScene, "--watch", "/Fish:Renderer.material[0]"},
       "expected OBJECTPATH:Renderer.material[n].PROPERTY"},
      {{"--scene", kScene, "--watch", "/Fish:Renderer.material[99999999999]._Color"},
       "expected OBJECTPATH:Renderer.material[n].PROPERTY"},
      {{"--scene", kScene, "--watch", "/Fish:Animation.state[FishWiggle].weight"},
       "--watch: an animation state has a speed and a time, not \"weight\""},
      {{"--scene", kScene, "--watch", "/Fish:Animation.state[].time"}, "expected OBJECTPATH:Animation.state[CLIP]"},
      {{"--scene", kScene, "--record", "/no/such/folder/run.replay"},
       "--record /no/such/folder/run.replay: there is no folder /no/such/folder"},
  };
  for (const Case& c : cases) {
    const RunResult r = run(c.args);
    EXPECT_EQ(r.code, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Whoever reads stdout as JSON lines gets none from a refused run, not the first few of one.
    EXPECT_TRUE(r.out.empty());
  }
}

// The folder's name is known only from the line on stderr, so the test cuts it out of there and
// then looks for the folder on disk.
TEST(Runner, WithoutADataDirARunKeepsItsProfileInAFreshFolderItRemoves) {
  const RunResult r = run({"--scene", kScene, "--frames", "2", "--quit-at-end"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string said = "a fresh folder for this run, removed at its end: ";
  const size_t at = r.err.find(said);
  // Has to stop the test here: the arithmetic below starts from this position.
  ASSERT_NE(at, std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line";
  // The name runs from the end of the phrase to the line's end. The phrase has 49 characters, so
  // if it began at 10 and the newline were at 99, the name would start at 59 and be 99 - 10 - 49 =
  // 40 long.
  const std::string folder = r.err.substr(at + said.size(), r.err.find('\n', at) - at - said.size());
  EXPECT_NE(folder.find("tidefire-run-"), std::string::npos) << folder;
  // The run happened in this process and has returned, so its cleanup must be done by now.
  EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
}

TEST(Runner, EveryComponentsEnabledFlagIsWatchableButNotSet) {
  // The probe registers just step and total, so a watch of enabled must be answered without a
  // registered field of that name.
  const RunResult r = run({"--scene", kScene, "--frames", "1", "--watch", "/Player/Counter:RunnerProbe.enabled"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("{\"frame\":0,\"watch\":\"/Player/Counter:RunnerProbe.enabled\",\"value\":true}"),
            std::string::npos)
      << r.out;
  // The same path that can be watched is refused here, and the message sends the author to the
  // scene file instead.
  const RunResult set = run({"--scene", kScene, "--frames", "1", "--set", "/Player/Counter:RunnerProbe.enabled=false"});
  EXPECT_EQ(set.code, 2);
  EXPECT_NE(set.err.find("enabled is set in the scene file"), std::string::npos) << set.err;
}

// A material is read as the renderer draws it (its own copy once it changed one); an index, a
// property or a state the object lacks reads null, as a missing object does.
TEST(Runner, MaterialPropertiesAndAnimationStatesAreWatchable) {
  // Steps of 0.25 s, a value floats hold exactly, keep the expected clip times short: 0.25 after
  // frame 0 and 0.5 after frame 1.
  std::vector<std::string> args = {"--scene", "tests/fixtures/runner/looks.json",      "--frames", "3", "--dt", "0.25",
                                   "--input", "tests/fixtures/runner/looks_input.json"};
  for (const char* watch : {"/Fish:Renderer.material[0]._Color", "/Fish:Renderer.material[0]._TintColor",
                            "/Fish:Renderer.material[1]._Color", "/Fish:Renderer.material[0]._Nope",
                            "/Fish:Animation.state[FishWiggle].time", "/Fish:Animation.state[FishWiggle].speed",
                            "/Fish:Animation.state[Other].time", "/Fish:Animator.state[Pressed].time",
                            "/Fish:Animator.state[Pressed].speed", "/Fish:Animator.state[Idle].time"})
    args.insert(args.end(), {"--watch", watch});
  const RunResult r = run(args);
  ASSERT_EQ(r.code, 0) << r.err;
  // The lines are looked for one by one, in no order. FishWiggle's last time is 1.0 - 0.8 in
  // floats, which prints as 0.19999999 and not 0.2. Pressed runs at speed 0.5, so its first frame
  // as the current state, frame 2, takes it to 0.25 * 0.5 = 0.125, while Idle, no longer current,
  // turns null.
  for (const char* line : {
           R"({"frame":0,"watch":"/Fish:Renderer.material[0]._Color","value":[0.95,0.42,0.36,1.0]})",
           R"({"frame":0,"watch":"/Fish:Renderer.material[0]._TintColor","value":[0.25,0.25,0.25,1.0]})",
           R"({"frame":0,"watch":"/Fish:Renderer.material[1]._Color","value":null})",
           R"({"frame":0,"watch":"/Fish:Renderer.material[0]._Nope","value":null})",
           R"({"frame":0,"watch":"/Fish:Animation.state[FishWiggle].time","value":0.25})",
           R"({"frame":0,"watch":"/Fish:Animation.state[FishWiggle].speed","value":1.0})",
           R"({"frame":0,"watch":"/Fish:Animation.state[Other].time","value":null})",
           R"({"frame":1,"watch":"/Fish:Renderer.material[0]._TintColor","value":[0.5,0.5,0.5,1.0]})",
           R"({"frame":1,"watch":"/Fish:Animation.state[FishWiggle].time","value":0.5})",
           // twice the speed from frame 2: 0.5 s + 0.5 s into a 0.8 s loop
           R"({"frame":2,"watch":"/Fish:Animation.state[FishWiggle].time","value":0.19999999})",
           R"({"frame":2,"watch":"/Fish:Animation.state[FishWiggle].speed","value":2.0})",
           // a controller's state has a time only while it is its layer's current one
           R"({"frame":0,"watch":"/Fish:Animator.state[Pressed].time","value":null})",
           R"({"frame":0,"watch":"/Fish:Animator.state[Pressed].speed","value":0.5})",
           R"({"frame":1,"watch":"/Fish:Animator.state[Idle].time","value":0.5})",
           R"({"frame":2,"watch":"/Fish:Animator.state[Pressed].time","value":0.125})",
           R"({"frame":2,"watch":"/Fish:Animator.state[Idle].time","value":null})",
       })
    EXPECT_NE(r.out.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << r.out;
  // The text stops before the value, so a line for this property in frame 1 fails the test
  // whatever it holds.
  EXPECT_EQ(r.out.find(R"({"frame":1,"watch":"/Fish:Renderer.material[0]._Color")"), std::string::npos)
      << "an unchanged value is not repeated";
}

// A spawner's clone is made at the root and then put under the player, the settings panel under the
// object it opens on: their events tell both paths and the rotation each was made with (Euler
// degrees), beside the fields they always had.
TEST(Runner, ClonedEventsTellTheRotationAndThePathAfterReparenting) {
  // Two frames are enough: both clones are expected in frame 1.
  const RunResult r = run({"--scene", "tests/fixtures/runner/spawn.json", "--frames", "2", "--input",
                           "tests/fixtures/runner/spawn_input.json", "--watch", "/Player/HitSpark.position"});
  ASSERT_EQ(r.code, 0) << r.err;
  // "object" is the path the clone was made at, "path" the one it has after it was moved. The
  // numbers are compared as text, so -0.0 and 0.0 are different here.
  EXPECT_NE(r.out.find(R"({"frame":1,"event":"cloned","object":"/HitSpark","path":"/Player/HitSpark",)"
                       R"("position":[829.0,-141.0,300.0],"rotation":[-0.0,0.0,0.0],"template":"HitSpark"})"
                       "\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(R"({"frame":1,"event":"cloned","object":"/SettingsPanel","path":"/Menu/SettingsPanel",)"
                       R"("position":[0.0,1.0,2.0],"rotation":[-0.0,90.0,0.0],"template":"SettingsPanel"})"
                       "\n"),
            std::string::npos)
      << r.out;
  // The watch finds the clone by its new path, at the position the event told.
  EXPECT_NE(r.out.find(R"({"frame":1,"watch":"/Player/HitSpark.position","value":[829.0,-141.0,300.0]})"),
            std::string::npos)
      << r.out;
}

TEST(Runner, SetReachesGlobalsBeforeTheSceneStarts) {
  // The value has to be there in frame 0's watch line, and as the integer 90, not 90.0.
  const RunResult r =
      run({"--scene", kScene, "--frames", "1", "--set", "app.targetFrameRate=90", "--watch", "app.targetFrameRate"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("{\"frame\":0,\"watch\":\"app.targetFrameRate\",\"value\":90}"), std::string::npos) << r.out;
  // One value that is no number for a global that exists, and one global that doesn't exist: both
  // are refused with status 2.
  for (const char* bad : {"app.targetFrameRate=fast", "time.nothing=1"}) {
    const RunResult refused = run({"--scene", kScene, "--frames", "1", "--set", bad});
    EXPECT_EQ(refused.code, 2) << bad;
  }
}

// --record keeps the scripted run's every frame: the input the timeline set, in the frame it was
// set, and the script still drives the input through the recording.
TEST(Runner, RecordKeepsEveryFrameOfTheScriptedInput) {
  TempFolder folder;
  const std::string file = folder / "run.replay";
  // Seed, time step and frame count all differ from one another, so a value stored in the wrong
  // place shows in the checks below.
  const RunResult r = run({"--scene", kScene, "--frames", "6", "--seed", "9", "--dt", "0.02", "--input",
                           "tests/fixtures/runner/trigger.json", "--record", file});
  ASSERT_EQ(r.code, 0) << r.err;
  const Replay replay = readReplayFile(file);
  EXPECT_EQ(replay.buildId, kBuildId);
  EXPECT_EQ(replay.seed, 9u);
  EXPECT_EQ(replay.score, -1) << "no match ended";
  // Stops the test on a wrong count, since the loop indexes six frames.
  ASSERT_EQ(replay.frames.size(), 6u);
  // The trigger is 0 in frames 0 and 1 and 0.75 from frame 2; key A is down from frame 4. A
  // recording shifted by one frame fails at those edges. 0.75 is exact in a float and can be
  // compared with EXPECT_EQ, while 0.02 is not.
  for (size_t f = 0; f < 6; ++f) {
    EXPECT_FLOAT_EQ(replay.frames[f].realDelta, 0.02f);
    EXPECT_EQ(replay.frames[f].input.indexTrigger[1], f >= 2 ? 0.75f : 0.0f) << f;
    EXPECT_EQ(replay.frames[f].input.keys[static_cast<size_t>(Key::A)], f >= 4) << f;
  }
}

}  // namespace
}  // namespace tf
