/*
 * Runs a scenario headless, a single scene or a build list, and reports it to a stream as one JSON
 * object per line. runScenario leads the way: it parses the arguments, registers the types, reads
 * the watches and the timeline, and only then builds the world, its systems and its content and
 * runs the frames. Helpers throw on bad usage, bad data or a bad online script, and runScenario
 * turns these into a message and status 2. A replay that cannot be written gives status 1 instead.
 */
#include "app/runner.h"

#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>

#include "app/command_line.h"
#include "app/input_timeline.h"
#include "app/match_record.h"
#include "app/run_recording.h"
#include "app/setup.h"
#include "app/watch.h"
#include "engine/core/data_error.h"
#include "engine/core/runner_hooks.h"
#include "engine/data/content.h"
#include "engine/data/scene_file.h"
#include "engine/online/online_script.h"

namespace tf {

namespace {

using Line = nlohmann::ordered_json;

// The arguments after parsing. frames and seconds are optional so that an explicit 0 differs from
// a flag left out; with neither, runFrames plays 60 seconds, which is 4320 frames at the default
// dt.
struct Options {
  std::string scene;
  std::string build;
  std::string content;
  std::optional<int64_t> frames;
  std::optional<double> seconds;
  float dt = 1.0f / 72.0f;
  uint64_t seed = 1;
  std::string input;
  std::vector<std::string> sets;
  std::vector<std::string> watches;
  std::string dataDir;
  std::string online;
  std::string record;
  bool quitAtEnd = false;
};

// A mistake in how the command was given. runScenario prints the usage text after this error but
// not after the others.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Accepts a text only if all of it is a number: "10x" stops before the x and fails the end check,
// and a value too large for T is reported in ec. With an unsigned T, as for the seed, "-1" fails
// as well.
template <class T>
T number(const std::string& flag, const std::string& text) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size())
    throw UsageError(flag + " expects a number, not \"" + text + "\"");
  return value;
}

Options parseArgs(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like and moves i past it, so "--scene --dt" makes
    // --dt the scene's name.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " expects a value");
      return args[++i];
    };
    if (a == "--scene")
      o.scene = value();
    else if (a == "--build")
      o.build = value();
    else if (a == "--content")
      o.content = value();
    else if (a == "--frames")
      o.frames = number<int64_t>(a, value());
    else if (a == "--seconds")
      o.seconds = number<double>(a, value());
    else if (a == "--dt")
      o.dt = number<float>(a, value());
    else if (a == "--seed")
      o.seed = number<uint64_t>(a, value());
    else if (a == "--input")
      o.input = value();
    else if (a == "--set")
      o.sets.push_back(value());
    else if (a == "--watch")
      o.watches.push_back(value());
    else if (a == "--data-dir")
      o.dataDir = value();
    else if (a == "--online")
      o.online = value();
    else if (a == "--record")
      o.record = value();
    else if (a == "--quit-at-end")
      o.quitAtEnd = true;
    else
      throw UsageError("unknown argument \"" + a + "\"");
  }
  // The two are equal when both or neither were given, and exactly one is needed.
  if (o.scene.empty() == o.build.empty()) throw UsageError("give either --scene FILE or --build FILE");
  // Written as a negation so that NaN, which from_chars reads from "nan", is refused too.
  if (!(o.dt > 0)) throw UsageError("--dt expects a frame time above 0");
  if (o.frames && o.seconds) throw UsageError("give --frames or --seconds, not both");
  if (o.frames && *o.frames < 0) throw UsageError("--frames expects 0 or more");
  return o;
}

// The value of a --set: a bare word is a string; JSON text is read with the bounds of every other JSON.
Json setValue(const std::string& text, const std::string& where) {
  // 90 becomes a number and true a boolean, while hello is not JSON and stays a string. To get 90
  // as a string, the value needs its own JSON quotes.
  return Json::accept(text) ? parseJsonText(text, where) : Json(text);
}

void applySet(const std::string& text, std::vector<std::shared_ptr<SceneDesc>>& scenes, const Assets& assets) {
  // Only the first = splits the text, so a value may contain further ones.
  const size_t eq = text.find('=');
  if (eq == std::string::npos) throw UsageError("--set expects PATH=VALUE, not \"" + text + "\"");
  const std::string path = text.substr(0, eq), valueText = text.substr(eq + 1);
  std::string error;
  auto w = parseWatchPath(path, error);
  if (!w) throw UsageError("--set " + path + ": " + error);
  if (w->kind != WatchPath::Kind::Field)
    throw UsageError("--set expects OBJECTPATH:Component.field, not \"" + path + "\"");
  if (w->field == &enabledField())
    throw UsageError("--set " + path + ": enabled is set in the scene file, not by --set");
  const Json value = setValue(valueText, "--set " + path);
  // Every scene is tried, not just the first that matches: |= always evaluates its right side. One
  // scene with the object is enough for success.
  bool found = false;
  for (auto& scene : scenes)
    found |= setSceneField(*scene, w->object, w->component, w->nth, w->field->name, value, assets);
  if (!found) throw UsageError("--set " + path + ": no scene has an object at " + w->object);
}

// A --set of a settable global ("app.targetFrameRate=90"), applied before the first scene opens;
// false when the path names no global (a scene field, then).
bool setGlobal(World& world, const std::string& text) {
  const size_t eq = text.find('=');
  // A leading slash marks an object path. Text without = returns false as well, which leaves the
  // error to applySet; it also covers the empty string, so front() is not called on one.
  if (eq == std::string::npos || text.front() == '/') return false;
  const std::string name = text.substr(0, eq), valueText = text.substr(eq + 1);
  const ScriptAction* set = findSetGlobal(name);
  // Without a leading slash the name has to be a global; it is not tried as a scene field
  // afterwards.
  if (!set) throw UsageError("--set " + name + ": not a global that can be set");
  const Json value = setValue(valueText, "--set " + name);
  std::string error;
  if (!(*set)(world, value, error)) throw UsageError("--set " + name + ": " + error);
  return true;
}

// dump without an indent adds no line breaks, and ordered_json keeps keys in the order they were
// added, so each record is one line that starts with its frame.
void print(std::ostream& out, const Line& line) { out << line.dump() << '\n'; }

// A run without --data-dir never reads or writes the player's own profile: it gets a fresh folder
// of its own, removed when the run ends.
class FreshDataDir {
 public:
  FreshDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tidefire-run-XXXXXX").string();
    // mkdtemp fills in the X's of pattern itself, and returns null when it cannot make the folder.
    if (!mkdtemp(pattern.data()))
      throw UsageError("no --data-dir, and no fresh folder could be made in " +
                       std::filesystem::temp_directory_path().string());
    path_ = pattern;
  }
  ~FreshDataDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the same folder in its own destructor while the other object still used
  // it.
  FreshDataDir(const FreshDataDir&) = delete;
  FreshDataDir& operator=(const FreshDataDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Keeps the order of the command line. Called before the world is built, so a bad path ends the
// run before any content loads.
std::vector<WatchPath> readWatches(const Options& o) {
  std::vector<WatchPath> watches;
  for (const std::string& text : o.watches) {
    std::string error;
    auto w = parseWatchPath(text, error);
    if (!w) throw UsageError("--watch: " + error);
    watches.push_back(*w);
  }
  return watches;
}

// Assets from the build list (or the game's content for a single scene), then the scenes with
// the --set values, as the world's build list.
void loadContent(World& world, const Options& o) {
  const std::string buildFile = !o.build.empty() ? o.build : !o.content.empty() ? o.content : defaultBuildList();
  BuildList list;
  // A --build file is read without a test, but the list behind a lone --scene may be absent; the
  // scene then loads with an empty list.
  if (!o.build.empty() || std::ifstream(buildFile)) list = readBuildList(buildFile);
  // Replaces the scenes named in the list, which here serves only for the rest of its content.
  if (!o.scene.empty()) list.scenes = {o.scene};
  loadAssets(world, list);
  auto scenes = loadScenes(world, list);
  if (scenes.empty()) throw UsageError(buildFile + " names no scenes");
  // The values go in before setBuildList and before the first scene opens, so that scene already
  // starts with them.
  for (const std::string& s : o.sets)
    if (!setGlobal(world, s)) applySet(s, scenes, world.assets());
  world.setBuildList({scenes.begin(), scenes.end()});
}

// Every log line and engine event of the world as a line of `out`.
void printLinesOf(World& world, std::ostream& out) {
  // Both listeners hold out by reference, so the stream must outlive their use by the world.
  world.log().addListener([&out](const LogLine& l) {
    Line line{{"frame", l.frame}};
    if (l.level != LogLevel::Info) line["level"] = l.level == LogLevel::Error ? "error" : "warning";
    line["log"] = l.text;
    print(out, line);
  });
  world.events().setListener([&out](int64_t frame, const char* kind, const Json& fields) {
    Line line{{"frame", frame}, {"event", kind}};
    // The event's fields follow frame and event; a field with one of those names would overwrite
    // it.
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    print(out, line);
  });
}

// Runs the frames: the input timeline's actions before each, the watches that changed after it.
void runFrames(World& world, const Options& o, const InputTimeline& timeline, const std::vector<WatchPath>& watches,
               std::ostream& out) {
  // Seconds are turned into whole frames by rounding up: 1 second at a dt of 0.3 is 3.33 and gives
  // 4 frames.
  const int64_t frames =
      o.frames ? *o.frames : static_cast<int64_t>(std::ceil((o.seconds ? *o.seconds : 60.0) / o.dt - 1e-9));
  std::vector<Json> last(watches.size());
  // The quit test comes before each step, so the frame in which the game asks to quit still has
  // its watches printed.
  for (int64_t frame = 0; frame < frames && !world.quitRequested(); ++frame) {
    if (auto due = timeline.find(frame); due != timeline.end())
      for (auto& [action, value] : due->second) {
        std::string error;
        // Values are checked only here, so a bad one ends the run midway, after the lines of
        // earlier frames have been printed. The place names the frame but not the position in its
        // list.
        if (!(*action)(world, value, error)) throw DataError(o.input, "/" + std::to_string(frame), error);
      }
    world.step(o.dt);
    for (size_t i = 0; i < watches.size(); ++i) {
      Json value = readWatch(world, watches[i]);
      // Frame 0 is printed regardless, because last starts out as null and a watch whose first
      // value is null would otherwise show nothing.
      if (frame == 0 || value != last[i])
        print(out, Line{{"frame", frame}, {"watch", watches[i].text}, {"value", value}});
      last[i] = std::move(value);
    }
  }
}

}  // namespace

const char* scenarioUsage() {
  return "usage: tidefire run (--scene FILE | --build FILE) [--frames N | --seconds S] [--dt SECONDS] [--seed N]\n"
         "                    [--input FILE] [--set PATH=VALUE ...] [--watch PATH ...] [--content BUILDLIST]\n"
         "                    [--data-dir DIR] [--online SCRIPT] [--record FILE] [--quit-at-end]\n";
}

int runScenario(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    Options o = parseArgs(args);
    // Declared before the world, so the folder is removed after the world is destroyed. It stays
    // empty when --data-dir was given.
    std::optional<FreshDataDir> fresh;
    if (o.dataDir.empty()) {
      o.dataDir = fresh.emplace().path();
      err << "tidefire run: no --data-dir; a fresh folder for this run, removed at its end: " << o.dataDir << '\n';
    }
    registerAllTypes();
    const std::vector<WatchPath> watches = readWatches(o);
    const InputTimeline timeline = o.input.empty() ? InputTimeline{} : readInputTimeline(o.input);

    GameOptions recordOptions;  // the replay's header; its score is the last match that ended
    recordOptions.recordFile = o.record;
    recordOptions.seed = o.seed;
    if (std::string error = checkFileOptions(recordOptions); !error.empty()) throw UsageError(error);

    World world(WorldOptions{.seed = o.seed, .dataDir = o.dataDir, .logToStderr = false});
    Backends backends;
    backends.keepSoundRecords = false;
    std::optional<RunRecording> recording;
    // Wrapping has to come before installHeadlessSystems, which takes the backends over.
    if (!o.record.empty()) recording.emplace(world, recordOptions).wrap(backends);
    if (!o.online.empty()) backends.online = loadOnlineScript(std::filesystem::path(o.online));
    installHeadlessSystems(world, std::move(backends));
    // Only a recorded run needs the match record here, since the replay's score comes from it.
    if (recording) recording->follow(world.addSystem(std::make_unique<MatchRecord>()));
    loadContent(world, o);
    printLinesOf(world, out);

    world.openScene(0);
    runFrames(world, o, timeline, watches, out);
    // A run that merely reaches its last frame gets no quit notice unless --quit-at-end asks for
    // one.
    if (world.quitRequested() || o.quitAtEnd) {
      world.notifyQuit();
      print(out, Line{{"frame", world.time().frame}, {"event", "quit"}});
    }
    // Flushed before finish, so the run's lines are passed on even when the replay cannot be
    // written.
    out.flush();
    if (recording)
      if (std::string error = recording->finish(); !error.empty()) {
        err << "tidefire run: the replay was not written: " << error << '\n';
        return 1;
      }
    return 0;
  } catch (const UsageError& e) {
    err << "tidefire run: " << e.what() << '\n' << scenarioUsage();
  } catch (const DataError& e) {
    err << "tidefire run: " << e.what() << '\n';
  } catch (const OnlineScriptError& e) {
    err << "tidefire run: --online: " << e.what() << '\n';
  }
  return 2;
}

}  // namespace tf
