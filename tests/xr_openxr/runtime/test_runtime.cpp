// The OpenXR runtime the headset tests play on: loaded by the system's loader through
// XR_RUNTIME_JSON like any runtime, it follows a script the test writes (TIDEFIRE_TEST_XR_SCRIPT)
// and appends what the game did to a record file, one JSON object a line (see xr_fixture.h).
//
// It emulates one headset with two controllers of one interaction profile: an input's value is
// set by its path ("/user/hand/right/input/trigger/value"), and an action reads the inputs the
// game's suggested bindings for that profile name. Time is simulated: xrWaitFrame returns at once
// and the display time moves on by one refresh period per frame, so a test runs as fast as the
// game can draw. Swapchain images are plain textures in the game's own context, read back when
// the script asks for a picture.
//
// Built with XR_NO_PROTOTYPES and hidden visibility: the one symbol it exports is
// xrNegotiateLoaderRuntimeInterface, and every other entry point goes through the loader.
#define XR_NO_PROTOTYPES
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/xr_openxr/openxr_headers.h"

namespace {

using Json = nlohmann::json;

// ---- Poses ----------------------------------------------------------------------------------

XrQuaternionf multiply(XrQuaternionf a, XrQuaternionf b) {
  // Hamilton product: as a turn, b is applied first and then a, so the order of the arguments
  // matters to compose and rotate.
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// Equals the inverse for unit quaternions alone. Script orientations are taken as given and not
// normalised, so a test has to write them with length 1.
XrQuaternionf conjugate(XrQuaternionf q) { return {-q.x, -q.y, -q.z, q.w}; }
// Works as q · v · q*, with v as a quaternion whose w is 0. A quarter turn about y, (0, 0.7071068,
// 0, 0.7071068), takes (0, 0, -1) to (-1, 0, 0).
XrVector3f rotate(XrQuaternionf q, XrVector3f v) {
  const XrQuaternionf r = multiply(multiply(q, {v.x, v.y, v.z, 0}), conjugate(q));
  return {r.x, r.y, r.z};
}
XrVector3f add(XrVector3f a, XrVector3f b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
// b's position is turned by a before a's is added. With a quarter turn about y standing at (1, 0,
// -2) as a, and (0, 1.7, 0) as b, the position comes to (1, 1.7, -2).
XrPosef compose(const XrPosef& a, const XrPosef& b) {  // b given in a's frame
  return {multiply(a.orientation, b.orientation), add(a.position, rotate(a.orientation, b.position))};
}
// Undoes compose: compose(inverse(p), p) is the identity. The locate calls use it to bring a pose
// from the room into a base space.
XrPosef inverse(const XrPosef& p) {
  const XrQuaternionf q = conjugate(p.orientation);
  const XrVector3f t = rotate(q, p.position);
  return {q, {-t.x, -t.y, -t.z}};
}
constexpr XrPosef kIdentity{{0, 0, 0, 1}, {0, 0, 0}};
// The local space differs from the stage by this height alone and is carried along by recentres,
// so a head at 1.8 m reads as 0.1 m there.
constexpr XrPosef kLocalOnStage{{0, 0, 0, 1}, {0, 1.7f, 0}};  // where the player's eyes were at the start

// ---- The script -----------------------------------------------------------------------------

struct Script {
  // Clearing headset makes getSystem report none. The other flags down to depth take extensions
  // off the list the game is offered, depth also takes the depth format off the swapchain formats,
  // and stage takes away a reference space.
  bool headset = true;
  bool egl = true;
  bool userPresence = true;
  bool foveation = true;
  bool refreshRate = true;
  bool depth = true;
  bool stage = true;
  // The first of the list is the rate the run starts at.
  std::vector<float> refreshRates{72, 90, 120};
  // Sets the length of a simulated frame, 1e9 divided by this in nanoseconds, so it must not be 0.
  // requestRefreshRate changes it in the middle of a run.
  float refreshRateNow = 72;
  int width = 64, height = 48;  // pixels of each eye's picture
  float eyeOffset = 0.032f;     // m from the middle of the head to each eye
  std::string profile = "/interaction_profiles/oculus/touch_controller";
  // While false, the eyes get their own two default fields of view and fov is ignored.
  bool fovGiven = false;
  XrFovf fov{};                    // both eyes' field of view where the script gives one
  bool recordFrames = true;        // a line for every submitted frame (off for measuring)
  bool answersExit = true;         // false: xrRequestExitSession succeeds and nothing follows (a bad runtime)
  // Sparse: a frame without an entry leaves the head, the inputs and the session as they were.
  std::map<int64_t, Json> frames;  // by frame number, starting at 1
  // Empty means that nothing is recorded. The path is also the start of the names savePicture
  // gives its files.
  std::string record;
};

// A script that is missing or is not a JSON object gives the defaults: a runtime that has
// everything and keeps no record. Keys left out keep their default one by one.
Script readScript(const std::string& path) {
  Script s;
  std::ifstream in(path);
  if (!in) return s;
  // The false turns a parse error into a discarded value in place of an exception, and the check
  // for an object below catches it.
  const Json j = Json::parse(in, nullptr, false);
  if (!j.is_object()) return s;
  s.headset = j.value("headset", s.headset);
  s.egl = j.value("egl", s.egl);
  s.userPresence = j.value("userPresence", s.userPresence);
  s.foveation = j.value("foveation", s.foveation);
  s.refreshRate = j.value("refreshRate", s.refreshRate);
  s.depth = j.value("depth", s.depth);
  s.stage = j.value("stage", s.stage);
  if (j.contains("refreshRates")) s.refreshRates = j["refreshRates"].get<std::vector<float>>();
  // {90, 60, 72} starts the run at 90 Hz; an empty list leaves the default of 72.
  if (!s.refreshRates.empty()) s.refreshRateNow = s.refreshRates.front();
  s.width = j.value("width", s.width);
  s.height = j.value("height", s.height);
  s.eyeOffset = j.value("eyeOffset", s.eyeOffset);
  s.profile = j.value("profile", s.profile);
  s.record = j.value("record", std::string());
  s.recordFrames = j.value("recordFrames", s.recordFrames);
  s.answersExit = j.value("answersExit", s.answersExit);
  // Four angles in radians, in the order left, right, up, down; at() throws on a shorter list.
  // Both eyes then share one projection, so that what differs between their pictures comes from
  // their positions.
  if (j.contains("fov")) {
    const auto f = j["fov"].get<std::vector<float>>();
    s.fovGiven = true;
    s.fov = {f.at(0), f.at(1), f.at(2), f.at(3)};
  }
  // JSON keys are text, so they are turned into numbers here to be found by the frame counter.
  if (j.contains("frames"))
    for (const auto& [key, value] : j["frames"].items()) s.frames[std::stoll(key)] = value;
  return s;
}

// Parts the step leaves out are kept from `before`: a head step with a position alone moves the
// head without turning it. Orientations are read as x, y, z, w, the order poseJson writes.
XrPosef poseOf(const Json& j, const XrPosef& before) {
  XrPosef p = before;
  if (j.contains("position")) {
    const auto v = j["position"].get<std::vector<float>>();
    p.position = {v.at(0), v.at(1), v.at(2)};
  }
  if (j.contains("orientation")) {
    const auto q = j["orientation"].get<std::vector<float>>();
    p.orientation = {q.at(0), q.at(1), q.at(2), q.at(3)};
  }
  return p;
}

// ---- Handles --------------------------------------------------------------------------------

struct ActionSet {
  std::string name;
};
// What an XrAction handle points to. The set is not owned: destroyActionSet looks for its own
// address here to find the actions that go with it.
struct Action {
  ActionSet* set;
  std::string name;
  XrActionType type;
};
struct Space {
  // action and subaction below matter for Kind::Action alone; the three reference spaces leave
  // them empty.
  enum class Kind { View, Local, Stage, Action } kind;
  // Applied in the space's own frame, after the place of the space itself has been worked out in
  // roomPose.
  XrPosef offset = kIdentity;
  Action* action = nullptr;
  XrPath subaction = XR_NULL_PATH;
};
struct Swapchain {
  // Counted from 0 again after a session is destroyed. The records name a swapchain by it.
  int index;  // in creation order
  int width, height;
  int64_t format;
  // Settled at creation; updateSwapchain refuses a swapchain made without it.
  bool foveated;
  std::vector<GLuint> images;
  // The image the next acquire hands out, going round through images.
  uint32_t next = 0;
  // The image released last, which is the one savePicture reads.
  uint32_t released = 0;
};
struct FoveationProfile {
  int level;
  bool dynamic;
  float verticalOffset;
};
// Session and Instance hold nothing: their addresses serve as handles that are not null, and the
// state they stand for is kept in Runtime, which allows one of each at a time.
struct Session {};
struct Instance {};

// Everything the runtime knows while a script lasts sits in this one object, so that loadScript
// can start over by assigning a fresh one and no state leaks from one test into the next.
struct Runtime {
  // Compared in loadScript to tell a new test from a game that has come back.
  std::string scriptPath;
  Script script;
  std::ofstream record;
  int64_t frame = 0;          // frames waited for so far, across instances
  // The simulated clock. It moves in waitFrame by one period and also stamps the session events
  // and the action states.
  int64_t lastFrameTime = 0;  // ns

  Instance* instance = nullptr;
  // While set, the calls that check it answer XR_ERROR_INSTANCE_LOST, until the instance is
  // destroyed or made anew.
  bool lost = false;
  Session* session = nullptr;
  XrSessionState state = XR_SESSION_STATE_UNKNOWN;
  // Makes endSession go on from idle to exiting. A new session clears it.
  bool exitWanted = false;
  // What the script last said about focus. It is kept apart from the state so that it outlives a
  // session: one begun while the focus is away stops at visible.
  bool focusWanted = true;
  // True between beginFrame and endFrame, to tell a frame begun twice or ended without a
  // beginning.
  bool frameBegun = false;
  int swapchains = 0;
  // Stays set until a frame with at least one layer is ended, so that a frame with nothing to show
  // does not use the request up.
  bool capture = false;

  // Shifted by one because 0 is XR_NULL_PATH.
  std::vector<std::string> paths;  // XrPath n is paths[n - 1]
  // By input path: a button or axis value (1 for a pressed button) or a pose.
  struct Input {
    // A button or axis the script has not mentioned reads as released, and a pose as not tracked.
    float value = 0;
    bool tracked = false;
    XrPosef pose = kIdentity;
  };
  // Has to be a container whose elements stay put, as a map's do: `bound` keeps pointers to these
  // inputs while new paths are still being added.
  std::map<std::string, Input> inputs;
  // The inputs each action reads, by action and hand, worked out once.
  std::map<std::pair<Action*, XrPath>, std::vector<Input*>> bound;
  std::vector<Action*> actions;                                                  // alive, in creation order
  // Suggestions for other profiles are kept too, but input is looked up under the script's profile
  // alone.
  std::map<std::string, std::vector<std::pair<Action*, std::string>>> bindings;  // by profile
  XrPosef head{{0, 0, 0, 1}, {0, 1.6f, 0}};
  // The play area in the room the head and the controllers are tracked in (script poses are
  // the room's): the stage's place, moved by each recentre from its time on.
  struct Recentre {
    // The display time from which this place holds; earlier times still get the one before.
    XrTime at;
    XrPosef stage;
  };
  // Appended as the script asks for them and kept for the whole run, so that a pose can still be
  // asked for at a time before a change.
  std::vector<Recentre> recentres;
  // First in, first out: the game sees the events in the order they were queued.
  std::deque<XrEventDataBuffer> events;

  // Does nothing without a record file. Records made before the first waitFrame carry frame 0.
  // Each line is flushed because the stream stays open in this process while the test reads the
  // file.
  void write(Json line) {
    if (!record.is_open()) return;
    line["frame"] = frame;
    record << line.dump() << '\n' << std::flush;
  }
};

// Built at the first call and shared by all the entry points, which get no context of their own
// beyond the handles.
Runtime& rt() {
  static Runtime runtime;
  return runtime;
}

template <class T>
XrResult queue(const T& event) {
  // OpenXR's events all begin with a type and a next pointer, so a byte copy into the general
  // buffer is enough for the game to read the type and cast back. The assertion stops an event
  // that would not fit at compile time.
  XrEventDataBuffer buffer{};
  static_assert(sizeof(T) <= sizeof(buffer));
  std::memcpy(&buffer, &event, sizeof(T));
  rt().events.push_back(buffer);
  return XR_SUCCESS;
}

void changeState(XrSessionState state) {
  Runtime& r = rt();
  // A change to the state already held queues nothing, so the game hears of a transition once.
  if (r.state == state) return;
  // The new state counts at once for the checks in this runtime, while the game learns of it when
  // it polls the event.
  r.state = state;
  queue(XrEventDataSessionStateChanged{XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED, nullptr,
                                       reinterpret_cast<XrSession>(r.session), state, r.lastFrameTime});
}

// Begun and not yet ended: frames go on until the game ends the session.
bool running() {
  // Ready is left out, since the game has not begun the session yet. Stopping is in, so that a
  // game in the middle of its frame can finish it before it calls xrEndSession.
  const XrSessionState s = rt().state;
  return s == XR_SESSION_STATE_SYNCHRONIZED || s == XR_SESSION_STATE_VISIBLE || s == XR_SESSION_STATE_FOCUSED ||
         s == XR_SESSION_STATE_STOPPING;
}

// Where the stage stands in the room at `time`.
XrPosef stageAt(XrTime time) {
  XrPosef stage = kIdentity;
  // The last entry whose time has come wins. `<=` makes the frame shown exactly at the change the
  // first to see the new place.
  for (const Runtime::Recentre& r : rt().recentres)
    if (r.at <= time) stage = r.stage;
  return stage;
}

// Walks down from wherever the session stands to stopping, as a runtime does when asked to exit.
void stop() {
  // The state is read again in each line, so one call from focused falls through all three and
  // queues visible, synchronized and stopping in that order. From a state outside these three it
  // does nothing.
  if (rt().state == XR_SESSION_STATE_FOCUSED) changeState(XR_SESSION_STATE_VISIBLE);
  if (rt().state == XR_SESSION_STATE_VISIBLE) changeState(XR_SESSION_STATE_SYNCHRONIZED);
  if (rt().state == XR_SESSION_STATE_SYNCHRONIZED) changeState(XR_SESSION_STATE_STOPPING);
}

const std::string& pathText(XrPath path) {
  static const std::string none;
  // XR_NULL_PATH and numbers not given out yield the empty text. The reference points into paths
  // and holds until stringToPath adds another one, so copy the text to keep it.
  return path >= 1 && path <= rt().paths.size() ? rt().paths[path - 1] : none;
}

// The script's step for the frame just begun.
void applyFrame(const Json& step) {
  // The parts of a step are taken in the fixed order below, whatever their order in the script,
  // and this is also the order in which their events reach the game.
  Runtime& r = rt();
  if (step.contains("head")) r.head = poseOf(step["head"], r.head);
  if (step.contains("inputs"))
    for (const auto& [path, value] : step["inputs"].items()) {
      // Makes the input at its first mention. If the game has already bound the path, this is the
      // same object its action reads.
      Runtime::Input& input = r.inputs[path];
      if (value.is_object()) {
        input.pose = poseOf(value, input.pose);
        // A pose counts as tracked unless the step says otherwise. With "tracked" false the pose
        // is still stored, but roomPose does not give it out.
        input.tracked = value.value("tracked", true);
      } else {
        // A button given as true becomes 1, which is over the 0.5 that getActionStateBoolean asks
        // for.
        input.value = value.is_boolean() ? (value.get<bool>() ? 1.0f : 0.0f) : value.get<float>();
      }
    }
  // An event and nothing more: no presence is stored, and the session's state does not change with
  // it.
  if (step.contains("presence"))
    queue(XrEventDataUserPresenceChangedEXT{XR_TYPE_EVENT_DATA_USER_PRESENCE_CHANGED_EXT, nullptr,
                                            reinterpret_cast<XrSession>(r.session), step["presence"].get<bool>()});
  if (step.contains("focus")) {
    r.focusWanted = step["focus"].get<bool>();
    // The wish is acted on between visible and focused alone; in any other state it waits for the
    // next beginSession.
    if (r.focusWanted && r.state == XR_SESSION_STATE_VISIBLE) changeState(XR_SESSION_STATE_FOCUSED);
    if (!r.focusWanted && r.state == XR_SESSION_STATE_FOCUSED) changeState(XR_SESSION_STATE_VISIBLE);
  }
  if (step.contains("recentre")) {
    // The stage and the local space move together by the step's pose (given in the stage as it
    // was), from the next frame's display time on; true alone moves nothing and gives no pose.
    const Json& move = step["recentre"];
    // Whether the event carries a usable pose. Told or not, the event goes out, and the game has
    // to cope with a change it knows no pose for.
    const bool told = move.is_object();
    const XrPosef by = told ? poseOf(move, kIdentity) : kIdentity;
    // The display time of the next frame, as long as the refresh rate stays the same: at 72 Hz a
    // period is 13,888,888 ns, so a recentre in frame 100 holds from frame 101 on.
    const XrTime at = r.lastFrameTime + static_cast<XrDuration>(1e9 / r.script.refreshRateNow);
    // `by` is given in the old stage's frame, so it goes on the right. Starting from stageAt(at)
    // lets a second recentre build on the first.
    const XrPosef before = stageAt(at), after = compose(before, by);
    r.recentres.push_back({at, after});
    // The local space sits at the same place on the stage: its move is L⁻¹ · by · L.
    const XrPosef local = compose(compose(inverse(kLocalOnStage), by), kLocalOnStage);
    // Two events, one for each space, with the same time. A turn about the vertical leaves the 1.7
    // m offset where it was, so for a step to (1, 0, -2) both carry the same pose; a tilt would
    // make them differ.
    for (XrReferenceSpaceType type : {XR_REFERENCE_SPACE_TYPE_LOCAL, XR_REFERENCE_SPACE_TYPE_STAGE})
      queue(XrEventDataReferenceSpaceChangePending{XR_TYPE_EVENT_DATA_REFERENCE_SPACE_CHANGE_PENDING, nullptr,
                                                   reinterpret_cast<XrSession>(r.session), type, at, told,
                                                   type == XR_REFERENCE_SPACE_TYPE_STAGE ? by : local});
  }
  if (step.value("exit", false)) {
    // Set before the session walks down, so that the endSession which follows ends in exiting.
    r.exitWanted = true;
    stop();
  }
  // This state is not among the running ones, so the frame calls that come after this waitFrame
  // are refused.
  if (step.value("lossPending", false)) changeState(XR_SESSION_STATE_LOSS_PENDING);
  // The waitFrame that applies this step still succeeds; the calls after it fail. pollEvent does
  // not look at `lost`, so the game can still read why.
  if (step.value("loseInstance", false)) {
    queue(XrEventDataInstanceLossPending{XR_TYPE_EVENT_DATA_INSTANCE_LOSS_PENDING, nullptr, r.lastFrameTime});
    r.lost = true;
    r.write({{"instance", "lost"}});
  }
  // A mark for endFrame, which reads the images back once the game has drawn them.
  if (step.value("capture", false)) r.capture = true;
}

// ---- Instance -------------------------------------------------------------------------------

std::vector<const char*> offeredExtensions() {
  // The names are string literals from the OpenXR headers, so the pointers stay good after the
  // vector has gone.
  const Script& s = rt().script;
  std::vector<const char*> names{XR_KHR_OPENGL_ENABLE_EXTENSION_NAME};
  if (s.egl) names.push_back(XR_MNDX_EGL_ENABLE_EXTENSION_NAME);
  if (s.depth) names.push_back(XR_KHR_COMPOSITION_LAYER_DEPTH_EXTENSION_NAME);
  if (s.userPresence) names.push_back(XR_EXT_USER_PRESENCE_EXTENSION_NAME);
  // The three go together: one for the foveation levels, one for profiles to hold them and one to
  // put a profile on a swapchain.
  if (s.foveation)
    for (const char* n : {XR_FB_FOVEATION_EXTENSION_NAME, XR_FB_FOVEATION_CONFIGURATION_EXTENSION_NAME,
                          XR_FB_SWAPCHAIN_UPDATE_STATE_EXTENSION_NAME})
      names.push_back(n);
  if (s.refreshRate) names.push_back(XR_FB_DISPLAY_REFRESH_RATE_EXTENSION_NAME);
  return names;
}

// A new script (a new test) starts the runtime over; the same one goes on where it was, as a
// runtime does when the game comes back after losing its instance.
void loadScript() {
  // Read again at each call, because the tests of one process change the variable from run to run.
  const char* path = std::getenv("TIDEFIRE_TEST_XR_SCRIPT");
  const std::string scriptPath = path ? path : "";
  Runtime& r = rt();
  if (scriptPath == r.scriptPath && !r.scriptPath.empty()) return;
  // Drops the frame count, paths, bindings, inputs and queued events along with the old script,
  // and closes its record.
  r = Runtime();
  r.scriptPath = scriptPath;
  r.script = readScript(scriptPath);
  // Opened to append, so lines already in the file are kept.
  if (!r.script.record.empty()) r.record.open(r.script.record, std::ios::app);
}

XrResult XRAPI_CALL enumerateInstanceExtensionProperties(const char*, uint32_t capacity, uint32_t* count,
                                                         XrExtensionProperties* properties) {
  // The loader may ask for the extensions before there is an instance, so the script has to be
  // read here as well as in createInstance.
  loadScript();
  const std::vector<const char*> names = offeredExtensions();
  *count = static_cast<uint32_t>(names.size());
  // OpenXR's two-call pattern, followed by the other lists in this runtime: a capacity of 0 asks
  // for the count, one too small is an error, and in both cases the count has been set.
  if (capacity == 0) return XR_SUCCESS;
  if (capacity < names.size()) return XR_ERROR_SIZE_INSUFFICIENT;
  for (size_t i = 0; i < names.size(); ++i) {
    std::snprintf(properties[i].extensionName, XR_MAX_EXTENSION_NAME_SIZE, "%s", names[i]);
    properties[i].extensionVersion = 1;
  }
  return XR_SUCCESS;
}

XrResult XRAPI_CALL createInstance(const XrInstanceCreateInfo* info, XrInstance* instance) {
  loadScript();
  Runtime& r = rt();
  // One instance at a time: the game has to destroy the old one before it can come back.
  if (r.instance) return XR_ERROR_LIMIT_REACHED;
  const std::vector<const char*> offered = offeredExtensions();
  Json enabled = Json::array();
  // Checked before anything is made or recorded, so a refused request leaves no trace. Asking for
  // what the script has taken away fails here.
  for (uint32_t i = 0; i < info->enabledExtensionCount; ++i) {
    const std::string name = info->enabledExtensionNames[i];
    bool known = false;
    for (const char* o : offered) known = known || name == o;
    if (!known) return XR_ERROR_EXTENSION_NOT_PRESENT;
    enabled.push_back(name);
  }
  // The frame count is left alone: after a loss the script goes on with its later steps and does
  // not repeat the one that lost the instance.
  r.instance = new Instance;
  r.lost = false;
  r.write({{"instance", "create"}, {"application", info->applicationInfo.applicationName}, {"extensions", enabled}});
  *instance = reinterpret_cast<XrInstance>(r.instance);
  return XR_SUCCESS;
}

XrResult XRAPI_CALL destroyInstance(XrInstance) {
  Runtime& r = rt();
  delete r.instance;
  r.instance = nullptr;
  r.lost = false;
  // Events the game did not poll belong to the old instance, and the next one must not receive
  // them.
  r.events.clear();
  r.write({{"instance", "destroy"}});
  return XR_SUCCESS;
}

XrResult XRAPI_CALL getInstanceProperties(XrInstance, XrInstanceProperties* properties) {
  properties->runtimeVersion = XR_MAKE_VERSION(0, 1, 0);
  std::snprintf(properties->runtimeName, XR_MAX_RUNTIME_NAME_SIZE, "Tidefire test runtime");
  return XR_SUCCESS;
}

XrResult XRAPI_CALL pollEvent(XrInstance, XrEventDataBuffer* event) {
  Runtime& r = rt();
  // Hands out one event a call; the game polls until it gets this answer.
  if (r.events.empty()) return XR_EVENT_UNAVAILABLE;
  *event = r.events.front();
  r.events.pop_front();
  return XR_SUCCESS;
}

XrResult XRAPI_CALL resultToString(XrInstance, XrResult value, char buffer[XR_MAX_RESULT_STRING_SIZE]) {
  std::snprintf(buffer, XR_MAX_RESULT_STRING_SIZE, "XrResult %d", static_cast<int>(value));
  return XR_SUCCESS;
}

XrResult XRAPI_CALL structureTypeToString(XrInstance, XrStructureType value, char buffer[XR_MAX_STRUCTURE_NAME_SIZE]) {
  std::snprintf(buffer, XR_MAX_STRUCTURE_NAME_SIZE, "XrStructureType %d", static_cast<int>(value));
  return XR_SUCCESS;
}

XrResult XRAPI_CALL stringToPath(XrInstance, const char* text, XrPath* path) {
  Runtime& r = rt();
  // The same text has to give the same path again, since the game may compare paths as numbers and
  // the cache of bound inputs uses them as keys.
  for (size_t i = 0; i < r.paths.size(); ++i)
    if (r.paths[i] == text) return *path = i + 1, XR_SUCCESS;
  r.paths.emplace_back(text);
  *path = r.paths.size();
  return XR_SUCCESS;
}

XrResult XRAPI_CALL pathToString(XrInstance, XrPath path, uint32_t capacity, uint32_t* count, char* buffer) {
  const std::string& text = pathText(path);
  // The null path and numbers not given out both end here, as pathText has no text for them.
  if (text.empty()) return XR_ERROR_PATH_INVALID;
  *count = static_cast<uint32_t>(text.size() + 1);
  // The count includes the closing zero: "/user/hand/left" has 15 characters and needs room for
  // 16.
  if (capacity == 0) return XR_SUCCESS;
  if (capacity < *count) return XR_ERROR_SIZE_INSUFFICIENT;
  std::memcpy(buffer, text.c_str(), *count);
  return XR_SUCCESS;
}

XrResult XRAPI_CALL getSystem(XrInstance, const XrSystemGetInfo* info, XrSystemId* system) {
  if (rt().lost) return XR_ERROR_INSTANCE_LOST;
  // The code OpenXR has for a headset that is not there at the moment, which leaves the game free
  // to ask again later.
  if (!rt().script.headset || info->formFactor != XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY)
    return XR_ERROR_FORM_FACTOR_UNAVAILABLE;
  *system = 1;
  return XR_SUCCESS;
}

XrResult XRAPI_CALL getSystemProperties(XrInstance, XrSystemId, XrSystemProperties* properties) {
  properties->systemId = 1;
  properties->vendorId = 0;
  std::snprintf(properties->systemName, XR_MAX_SYSTEM_NAME_SIZE, "Tidefire test headset");
  properties->graphicsProperties = {2048, 2048, 16};
  properties->trackingProperties = {XR_TRUE, XR_TRUE};
  // The game hangs further structures on the next pointer for the runtime to fill in. Those of
  // other types are passed over untouched.
  for (auto* next = static_cast<XrBaseOutStructure*>(properties->next); next; next = next->next)
    if (next->type == XR_TYPE_SYSTEM_USER_PRESENCE_PROPERTIES_EXT)
      reinterpret_cast<XrSystemUserPresencePropertiesEXT*>(next)->supportsUserPresence = rt().script.userPresence;
  return XR_SUCCESS;
}

XrResult XRAPI_CALL enumerateViewConfigurations(XrInstance, XrSystemId, uint32_t capacity, uint32_t* count,
                                                XrViewConfigurationType* types) {
  *count = 1;
  // Stereo is the one view configuration offered; beginSession and the list of views refuse any
  // other.
  if (capacity >= 1) types[0] = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
  return XR_SUCCESS;
}

XrResult XRAPI_CALL enumerateViewConfigurationViews(XrInstance, XrSystemId, XrViewConfigurationType type,
                                                    uint32_t capacity, uint32_t* count,
                                                    XrViewConfigurationView* views) {
  if (type != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO) return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
  *count = 2;
  if (capacity == 0) return XR_SUCCESS;
  if (capacity < 2) return XR_ERROR_SIZE_INSUFFICIENT;
  const Script& s = rt().script;
  // The script's size is the recommended one, with 2048 as the most allowed. One sample is
  // recommended and up to four are allowed.
  for (uint32_t i = 0; i < 2; ++i)
    views[i] = {XR_TYPE_VIEW_CONFIGURATION_VIEW,
                nullptr,
                static_cast<uint32_t>(s.width),
                2048,
                static_cast<uint32_t>(s.height),
                2048,
                1,
                4};
  return XR_SUCCESS;
}

XrResult XRAPI_CALL enumerateEnvironmentBlendModes(XrInstance, XrSystemId, XrViewConfigurationType, uint32_t capacity,
                                                   uint32_t* count, XrEnvironmentBlendMode* modes) {
  *count = 1;
  if (capacity >= 1) modes[0] = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
  return XR_SUCCESS;
}

XrResult XRAPI_CALL getOpenGLGraphicsRequirements(XrInstance, XrSystemId,
                                                  XrGraphicsRequirementsOpenGLKHR* requirements) {
  requirements->minApiVersionSupported = XR_MAKE_VERSION(3, 3, 0);
  requirements->maxApiVersionSupported = XR_MAKE_VERSION(4, 6, 0);
  return XR_SUCCESS;
}

// ---- Session --------------------------------------------------------------------------------

XrResult XRAPI_CALL createSession(XrInstance, const XrSessionCreateInfo* info, XrSession* session) {
  Runtime& r = rt();
  if (r.lost) return XR_ERROR_INSTANCE_LOST;
  if (r.session) return XR_ERROR_LIMIT_REACHED;
  const char* binding = nullptr;
  // The graphics binding comes on the next chain. An EGL binding counts only while the script
  // offers EGL, so with "egl" false a game has to bring the Xlib one.
  for (auto* next = static_cast<const XrBaseInStructure*>(info->next); next; next = next->next) {
    if (next->type == XR_TYPE_GRAPHICS_BINDING_EGL_MNDX && r.script.egl) binding = "egl";
    if (next->type == XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR) binding = "xlib";
  }
  if (!binding) return XR_ERROR_GRAPHICS_DEVICE_INVALID;
  r.session = new Session;
  // Without this, a state left over from before could make the change to idle below look like no
  // change, and its event would be dropped.
  r.state = XR_SESSION_STATE_UNKNOWN;
  r.exitWanted = false;
  r.write({{"session", "create"}, {"binding", binding}});
  *session = reinterpret_cast<XrSession>(r.session);
  // Goes straight on to ready, since there is no headset to wait for. Both events are queued, so
  // the game still sees idle first.
  changeState(XR_SESSION_STATE_IDLE);
  changeState(XR_SESSION_STATE_READY);
  return XR_SUCCESS;
}

XrResult XRAPI_CALL destroySession(XrSession) {
  Runtime& r = rt();
  delete r.session;
  r.session = nullptr;
  // Set directly and not through changeState, as there is no session left for an event to speak
  // of.
  r.state = XR_SESSION_STATE_UNKNOWN;
  // The next session's swapchains are numbered from 0 again in the record.
  r.swapchains = 0;
  r.write({{"session", "destroy"}});
  return XR_SUCCESS;
}

XrResult XRAPI_CALL beginSession(XrSession, const XrSessionBeginInfo* info) {
  Runtime& r = rt();
  if (r.lost) return XR_ERROR_INSTANCE_LOST;
  if (r.state != XR_SESSION_STATE_READY) return XR_ERROR_SESSION_NOT_READY;
  if (info->primaryViewConfigurationType != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO)
    return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
  r.write({{"session", "begin"}});
  // The steps up are taken one by one so that the game gets an event for each, as it would while a
  // headset wakes up.
  changeState(XR_SESSION_STATE_SYNCHRONIZED);
  changeState(XR_SESSION_STATE_VISIBLE);
  if (r.focusWanted) changeState(XR_SESSION_STATE_FOCUSED);
  if (r.exitWanted) stop();
  return XR_SUCCESS;
}

XrResult XRAPI_CALL endSession(XrSession) {
  Runtime& r = rt();
  if (r.lost) return XR_ERROR_INSTANCE_LOST;
  // The game may end the session only after it has been told to stop; leaving earlier goes through
  // xrRequestExitSession.
  if (r.state != XR_SESSION_STATE_STOPPING) return XR_ERROR_SESSION_NOT_STOPPING;
  r.write({{"session", "end"}});
  changeState(XR_SESSION_STATE_IDLE);
  // The queued order, idle and then exiting, tells the game that this end is final and not a
  // pause.
  if (r.exitWanted) changeState(XR_SESSION_STATE_EXITING);
  return XR_SUCCESS;
}

XrResult XRAPI_CALL requestExitSession(XrSession) {
  Runtime& r = rt();
  if (r.lost) return XR_ERROR_INSTANCE_LOST;
  if (!running()) return XR_ERROR_SESSION_NOT_RUNNING;
  // Recorded before the answer is decided, so a test can see the request even where the script
  // leaves it unanswered.
  r.write({{"session", "requestExit"}});
  if (!r.script.answersExit) return XR_SUCCESS;
  r.exitWanted = true;
  stop();
  return XR_SUCCESS;
}

XrResult XRAPI_CALL enumerateReferenceSpaces(XrSession, uint32_t capacity, uint32_t* count,
                                             XrReferenceSpaceType* spaces) {
  std::vector<XrReferenceSpaceType> types{XR_REFERENCE_SPACE_TYPE_VIEW, XR_REFERENCE_SPACE_TYPE_LOCAL};
  // Without a stage the game has just the local space to stand on, and must work out the height of
  // the floor itself.
  if (rt().script.stage) types.push_back(XR_REFERENCE_SPACE_TYPE_STAGE);
  *count = static_cast<uint32_t>(types.size());
  if (capacity == 0) return XR_SUCCESS;
  if (capacity < types.size()) return XR_ERROR_SIZE_INSUFFICIENT;
  std::copy(types.begin(), types.end(), spaces);
  return XR_SUCCESS;
}

XrResult XRAPI_CALL createReferenceSpace(XrSession, const XrReferenceSpaceCreateInfo* info, XrSpace* space) {
  Space::Kind kind;
  switch (info->referenceSpaceType) {
    case XR_REFERENCE_SPACE_TYPE_VIEW: kind = Space::Kind::View; break;
    case XR_REFERENCE_SPACE_TYPE_LOCAL: kind = Space::Kind::Local; break;
    case XR_REFERENCE_SPACE_TYPE_STAGE:
      // Agrees with enumerateReferenceSpaces, which leaves the stage out under the same condition.
      if (!rt().script.stage) return XR_ERROR_REFERENCE_SPACE_UNSUPPORTED;
      kind = Space::Kind::Stage;
      break;
    default: return XR_ERROR_REFERENCE_SPACE_UNSUPPORTED;
  }
  *space = reinterpret_cast<XrSpace>(new Space{kind, info->poseInReferenceSpace});
  return XR_SUCCESS;
}

// The space keeps the action and the hand and looks its input up at each locate, so it follows
// bindings suggested after it was made.
XrResult XRAPI_CALL createActionSpace(XrSession, const XrActionSpaceCreateInfo* info, XrSpace* space) {
  *space = reinterpret_cast<XrSpace>(new Space{Space::Kind::Action, info->poseInActionSpace,
                                               reinterpret_cast<Action*>(info->action), info->subactionPath});
  return XR_SUCCESS;
}

XrResult XRAPI_CALL destroySpace(XrSpace space) {
  delete reinterpret_cast<Space*>(space);
  return XR_SUCCESS;
}

// The inputs the game bound `action` to in the emulated profile, for one hand or both.
const std::vector<Runtime::Input*>& boundInputs(Action* action, XrPath subaction) {
  Runtime& r = rt();
  // Makes an empty entry at the first request and fills it below. An entry is not looked at again
  // afterwards, so whatever changes the bindings has to clear it, as suggestBindings and
  // destroyAction do.
  auto [found, made] = r.bound.try_emplace({action, subaction});
  if (made) {
    const std::string& hand = pathText(subaction);
    // A null subaction has no text and takes the inputs of both hands. Otherwise the path must
    // start with the hand and a slash: "/user/hand/right" keeps
    // "/user/hand/right/input/trigger/value". Looking an input up also makes it, so an action can
    // be bound before the script sets a value.
    for (const auto& [a, path] : r.bindings[r.script.profile])
      if (a == action && (hand.empty() || path.rfind(hand + "/", 0) == 0)) found->second.push_back(&r.inputs[path]);
  }
  return found->second;
}

// Where a space is in the room at `time`; false while it is not tracked.
bool roomPose(const Space& s, XrTime time, XrPosef& out) {
  Runtime& r = rt();
  XrPosef base = kIdentity;
  switch (s.kind) {
    // The head and the controllers are where the script last put them, whatever time is asked for;
    // `time` matters to the stage and the local space.
    case Space::Kind::View: base = r.head; break;
    case Space::Kind::Local: base = compose(stageAt(time), kLocalOnStage); break;
    case Space::Kind::Stage: base = stageAt(time); break;
    case Space::Kind::Action: {
      const std::vector<Runtime::Input*>& inputs = boundInputs(s.action, s.subaction);
      // An action bound to several poses follows the first one suggested. With none bound, or
      // while that one is not tracked, `out` is left as it was.
      if (inputs.empty() || !inputs.front()->tracked) return false;
      base = inputs.front()->pose;
      break;
    }
  }
  out = compose(base, s.offset);
  return true;
}

XrResult XRAPI_CALL locateSpace(XrSpace space, XrSpace baseSpace, XrTime time, XrSpaceLocation* location) {
  if (rt().lost) return XR_ERROR_INSTANCE_LOST;
  XrPosef pose, base;
  // Both poses are first found in the room, the one frame they have in common, and then set
  // against each other below.
  const bool tracked = roomPose(*reinterpret_cast<Space*>(space), time, pose) &&
                       roomPose(*reinterpret_cast<Space*>(baseSpace), time, base);
  location->locationFlags = 0;
  // Success with no flags set is how OpenXR says that a space cannot be located now. The pose is
  // not written, so the game must look at the flags first.
  if (!tracked) return XR_SUCCESS;
  // A hand at (0.3, 1.2, -0.4) in the room comes out at (0.3, -0.5, -0.4) in a local space that
  // has not been moved.
  location->pose = compose(inverse(base), pose);
  location->locationFlags = XR_SPACE_LOCATION_POSITION_VALID_BIT | XR_SPACE_LOCATION_ORIENTATION_VALID_BIT |
                            XR_SPACE_LOCATION_POSITION_TRACKED_BIT | XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT;
  return XR_SUCCESS;
}

// Each eye's field of view, wider on the outside than towards the nose (radians).
constexpr XrFovf kLeftEyeFov{-0.95f, 0.75f, 0.8f, -0.9f};
constexpr XrFovf kRightEyeFov{-0.75f, 0.95f, 0.8f, -0.9f};

XrResult XRAPI_CALL locateViews(XrSession, const XrViewLocateInfo* info, XrViewState* state, uint32_t capacity,
                                uint32_t* count, XrView* views) {
  Runtime& r = rt();
  if (r.lost) return XR_ERROR_INSTANCE_LOST;
  *count = 2;
  if (capacity == 0) return XR_SUCCESS;
  if (capacity < 2) return XR_ERROR_SIZE_INSUFFICIENT;
  XrPosef base;
  roomPose(*reinterpret_cast<Space*>(info->space), info->displayTime, base);
  for (int eye = 0; eye < 2; ++eye) {
    // The offset lies along the head's own x axis, so the eyes swing round as the head turns. An
    // offset of 0.032 m puts them 0.064 m apart.
    const XrPosef eyePose =
        compose(r.head, {{0, 0, 0, 1}, {eye == 0 ? -r.script.eyeOffset : r.script.eyeOffset, 0, 0}});
    views[eye].pose = compose(inverse(base), eyePose);
    // A field of view from the script goes to both eyes; without one each eye has its own.
    views[eye].fov = r.script.fovGiven ? r.script.fov : eye == 0 ? kLeftEyeFov : kRightEyeFov;
  }
  state->viewStateFlags = XR_VIEW_STATE_POSITION_VALID_BIT | XR_VIEW_STATE_ORIENTATION_VALID_BIT |
                          XR_VIEW_STATE_POSITION_TRACKED_BIT | XR_VIEW_STATE_ORIENTATION_TRACKED_BIT;
  return XR_SUCCESS;
}

// ---- Swapchains -----------------------------------------------------------------------------

XrResult XRAPI_CALL enumerateSwapchainFormats(XrSession, uint32_t capacity, uint32_t* count, int64_t* formats) {
  // OpenXR lists formats by preference, so the sRGB one comes first.
  std::vector<int64_t> offered{GL_SRGB8_ALPHA8, GL_RGBA8};
  if (rt().script.depth) offered.push_back(GL_DEPTH_COMPONENT24);
  *count = static_cast<uint32_t>(offered.size());
  if (capacity == 0) return XR_SUCCESS;
  if (capacity < offered.size()) return XR_ERROR_SIZE_INSUFFICIENT;
  std::copy(offered.begin(), offered.end(), formats);
  return XR_SUCCESS;
}

XrResult XRAPI_CALL createSwapchain(XrSession, const XrSwapchainCreateInfo* info, XrSwapchain* swapchain) {
  Runtime& r = rt();
  if (r.lost) return XR_ERROR_INSTANCE_LOST;
  bool foveated = false;
  // The game marks a swapchain for foveation by putting this structure on the chain. Its settings
  // are not read; that it is there is enough.
  for (auto* next = static_cast<const XrBaseInStructure*>(info->next); next; next = next->next)
    foveated = foveated || next->type == XR_TYPE_SWAPCHAIN_CREATE_INFO_FOVEATION_FB;
  auto* s = new Swapchain{r.swapchains++, static_cast<int>(info->width), static_cast<int>(info->height), info->format,
                          foveated,       std::vector<GLuint>(3)};
  // The pixel format and type have to suit the internal format even though no pixels are passed:
  // GL refuses a depth texture described as RGBA.
  const bool depth = info->format == GL_DEPTH_COMPONENT24;
  // Made in whatever GL context is current, so the game must have its own current when it calls
  // this. Three names match the three places made in images.
  glGenTextures(3, s->images.data());
  for (GLuint image : s->images) {
    glBindTexture(GL_TEXTURE_2D, image);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info->format), s->width, s->height, 0,
                 depth ? GL_DEPTH_COMPONENT : GL_RGBA, depth ? GL_UNSIGNED_INT : GL_UNSIGNED_BYTE, nullptr);
    // GL's default filter wants mipmaps, and without them the texture would count as incomplete
    // when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  r.write({{"swapchain", s->index},
           {"format", info->format},
           {"width", s->width},
           {"height", s->height},
           {"foveated", foveated}});
  *swapchain = reinterpret_cast<XrSwapchain>(s);
  return XR_SUCCESS;
}

XrResult XRAPI_CALL destroySwapchain(XrSwapchain swapchain) {
  auto* s = reinterpret_cast<Swapchain*>(swapchain);
  // GL is called only with an EGL context current; otherwise the textures are left to their
  // context.
  if (eglGetCurrentContext() != EGL_NO_CONTEXT)
    glDeleteTextures(static_cast<GLsizei>(s->images.size()), s->images.data());
  delete s;
  return XR_SUCCESS;
}

XrResult XRAPI_CALL enumerateSwapchainImages(XrSwapchain swapchain, uint32_t capacity, uint32_t* count,
                                             XrSwapchainImageBaseHeader* images) {
  auto* s = reinterpret_cast<Swapchain*>(swapchain);
  *count = static_cast<uint32_t>(s->images.size());
  if (capacity == 0) return XR_SUCCESS;
  if (capacity < s->images.size()) return XR_ERROR_SIZE_INSUFFICIENT;
  // The game passes an array of the GL structure under its base type. The cast has to come before
  // the indexing, or the steps through the array would have the wrong size.
  auto* gl = reinterpret_cast<XrSwapchainImageOpenGLKHR*>(images);
  for (size_t i = 0; i < s->images.size(); ++i) gl[i].image = s->images[i];
  return XR_SUCCESS;
}

XrResult XRAPI_CALL acquireSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageAcquireInfo*, uint32_t* index) {
  auto* s = reinterpret_cast<Swapchain*>(swapchain);
  *index = s->next;
  // Goes round 0, 1, 2 and back to 0.
  s->next = (s->next + 1) % static_cast<uint32_t>(s->images.size());
  return XR_SUCCESS;
}

// The textures are not shared with any compositor, so an image is ready as soon as it is acquired.
XrResult XRAPI_CALL waitSwapchainImage(XrSwapchain, const XrSwapchainImageWaitInfo*) { return XR_SUCCESS; }

XrResult XRAPI_CALL releaseSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageReleaseInfo*) {
  auto* s = reinterpret_cast<Swapchain*>(swapchain);
  // The one before `next`, which is right while the game holds one image at a time. The size is
  // added first because `next` is unsigned and 0 - 1 would wrap: with three images and next at 0
  // this gives 2.
  s->released = (s->next + static_cast<uint32_t>(s->images.size()) - 1) % static_cast<uint32_t>(s->images.size());
  return XR_SUCCESS;
}

// ---- Frames ---------------------------------------------------------------------------------

XrResult XRAPI_CALL waitFrame(XrSession, const XrFrameWaitInfo*, XrFrameState* state) {
  Runtime& r = rt();
  if (r.lost) return XR_ERROR_INSTANCE_LOST;
  if (!running()) return XR_ERROR_SESSION_NOT_RUNNING;
  // Counted up before the step is looked up, so step "1" comes with the first wait.
  ++r.frame;
  const auto period = static_cast<XrDuration>(1e9 / r.script.refreshRateNow);
  // The clock moves before the step is applied, so events and recentres in the step are timed from
  // this frame.
  r.lastFrameTime += period;
  if (auto step = r.script.frames.find(r.frame); step != r.script.frames.end()) applyFrame(step->second);
  state->predictedDisplayTime = r.lastFrameTime;
  state->predictedDisplayPeriod = period;
  // Worked out after the step, so a frame in which the script asks for the exit already tells the
  // game not to draw. The game still has to begin and end it.
  state->shouldRender = r.state == XR_SESSION_STATE_VISIBLE || r.state == XR_SESSION_STATE_FOCUSED;
  return XR_SUCCESS;
}

XrResult XRAPI_CALL beginFrame(XrSession, const XrFrameBeginInfo*) {
  Runtime& r = rt();
  if (r.lost) return XR_ERROR_INSTANCE_LOST;
  if (!running()) return XR_ERROR_SESSION_NOT_RUNNING;
  // Beginning again without an end drops the earlier frame. XR_FRAME_DISCARDED is a success code,
  // and the new frame stands.
  const bool discarded = r.frameBegun;
  r.frameBegun = true;
  return discarded ? XR_FRAME_DISCARDED : XR_SUCCESS;
}

// Writes the image last released into the swapchain as raw RGBA, top row first.
std::string savePicture(const Swapchain& s, int eye) {
  std::vector<uint8_t> rgba(static_cast<size_t>(s.width * s.height * 4));
  // Reads straight from the texture, so no framebuffer is needed, but the game's GL context has to
  // be current.
  glBindTexture(GL_TEXTURE_2D, s.images[s.released]);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  const size_t row = static_cast<size_t>(s.width) * 4;
  // Eye 0 in frame 30 gives the record's path followed by ".eye0-30.rgba". The frame number keeps
  // one capture from writing over another.
  const std::string file =
      rt().script.record + ".eye" + std::to_string(eye) + "-" + std::to_string(rt().frame) + ".rgba";
  std::ofstream out(file, std::ios::binary);
  // GL gives the bottom row first, so the rows are written from the last to the first.
  for (int y = s.height - 1; y >= 0; --y)
    out.write(reinterpret_cast<const char*>(&rgba[static_cast<size_t>(y) * row]), static_cast<std::streamsize>(row));
  return file;
}

Json poseJson(const XrPosef& p) {
  return {{"position", {p.position.x, p.position.y, p.position.z}},
          {"orientation", {p.orientation.x, p.orientation.y, p.orientation.z, p.orientation.w}}};
}

XrResult XRAPI_CALL endFrame(XrSession, const XrFrameEndInfo* info) {
  Runtime& r = rt();
  if (r.lost) return XR_ERROR_INSTANCE_LOST;
  if (!r.frameBegun) return XR_ERROR_CALL_ORDER_INVALID;
  // Cleared before the early return below, or the next beginFrame would report a discarded frame.
  r.frameBegun = false;
  // With frame records off, a frame that is to be captured is still written, since its record is
  // where a test finds the pictures.
  if (!r.script.recordFrames && !r.capture) return XR_SUCCESS;
  Json frame{{"submitted", info->layerCount}, {"displayTime", info->displayTime}};
  for (uint32_t l = 0; l < info->layerCount; ++l) {
    // Layers of other kinds count in "submitted" but add no views.
    if (info->layers[l]->type != XR_TYPE_COMPOSITION_LAYER_PROJECTION) continue;
    const auto* layer = reinterpret_cast<const XrCompositionLayerProjection*>(info->layers[l]);
    Json views = Json::array();
    for (uint32_t v = 0; v < layer->viewCount; ++v) {
      const XrCompositionLayerProjectionView& view = layer->views[v];
      Json j = poseJson(view.pose);
      j["fov"] = {view.fov.angleLeft, view.fov.angleRight, view.fov.angleUp, view.fov.angleDown};
      j["depth"] = false;
      // Says that the game handed depth over for this view; what is in the depth image is not
      // looked at.
      for (auto* next = static_cast<const XrBaseInStructure*>(view.next); next; next = next->next)
        if (next->type == XR_TYPE_COMPOSITION_LAYER_DEPTH_INFO_KHR) j["depth"] = true;
      const auto* swapchain = reinterpret_cast<const Swapchain*>(view.subImage.swapchain);
      if (r.capture)
        j["picture"] = {{"file", savePicture(*swapchain, static_cast<int>(v))},
                        {"width", swapchain->width},
                        {"height", swapchain->height}};
      views.push_back(j);
    }
    // With several projection layers the views of the last one are recorded.
    frame["views"] = views;
  }
  if (info->layerCount > 0) r.capture = false;
  r.write(frame);
  return XR_SUCCESS;
}

// ---- Actions --------------------------------------------------------------------------------

XrResult XRAPI_CALL createActionSet(XrInstance, const XrActionSetCreateInfo* info, XrActionSet* set) {
  *set = reinterpret_cast<XrActionSet>(new ActionSet{info->actionSetName});
  return XR_SUCCESS;
}
// Declared ahead because destroyActionSet needs it.
XrResult XRAPI_CALL destroyAction(XrAction action);

XrResult XRAPI_CALL destroyActionSet(XrActionSet set) {
  auto* s = reinterpret_cast<ActionSet*>(set);
  std::vector<Action*> mine;  // an action set takes its actions with it
  // Gathered into a list of their own first, because destroyAction takes entries out of
  // rt().actions and would upset a loop over it.
  for (Action* a : rt().actions)
    if (a->set == s) mine.push_back(a);
  for (Action* a : mine) destroyAction(reinterpret_cast<XrAction>(a));
  delete s;
  return XR_SUCCESS;
}
XrResult XRAPI_CALL createAction(XrActionSet set, const XrActionCreateInfo* info, XrAction* action) {
  rt().actions.push_back(new Action{reinterpret_cast<ActionSet*>(set), info->actionName, info->actionType});
  *action = reinterpret_cast<XrAction>(rt().actions.back());
  return XR_SUCCESS;
}
XrResult XRAPI_CALL destroyAction(XrAction action) {
  Runtime& r = rt();
  // The action has to leave the bindings, the cache and the list before it is deleted: a later
  // action could be given the same address and would inherit its inputs.
  for (auto& [profile, list] : r.bindings)
    std::erase_if(list, [&](const auto& b) { return b.first == reinterpret_cast<Action*>(action); });
  std::erase_if(r.bound, [&](const auto& b) { return b.first.first == reinterpret_cast<Action*>(action); });
  std::erase(r.actions, reinterpret_cast<Action*>(action));
  delete reinterpret_cast<Action*>(action);
  return XR_SUCCESS;
}

XrResult XRAPI_CALL suggestBindings(XrInstance, const XrInteractionProfileSuggestedBinding* suggested) {
  Runtime& r = rt();
  const std::string profile = pathText(suggested->interactionProfile);
  auto& list = r.bindings[profile];
  // A new suggestion for a profile replaces the earlier one as a whole.
  list.clear();
  // Lists already worked out come from the old bindings; they are built again at the next read.
  r.bound.clear();
  Json paths = Json::array();
  for (uint32_t i = 0; i < suggested->countSuggestedBindings; ++i) {
    const XrActionSuggestedBinding& b = suggested->suggestedBindings[i];
    list.emplace_back(reinterpret_cast<Action*>(b.action), pathText(b.binding));
    // One text for each binding, with the action's name, a space and the input's path.
    paths.push_back(reinterpret_cast<Action*>(b.action)->name + " " + pathText(b.binding));
  }
  r.write({{"bindings", profile}, {"paths", paths}});
  return XR_SUCCESS;
}

// Nothing is kept: what an action reads depends on the suggested bindings alone.
XrResult XRAPI_CALL attachActionSets(XrSession, const XrSessionActionSetsAttachInfo*) { return XR_SUCCESS; }

XrResult XRAPI_CALL syncActions(XrSession, const XrActionsSyncInfo*) {
  if (rt().lost) return XR_ERROR_INSTANCE_LOST;
  // XR_SESSION_NOT_FOCUSED is a success code. No values are copied here: the reads go to the
  // inputs directly, and these change only when waitFrame applies a step.
  return rt().state == XR_SESSION_STATE_FOCUSED ? XR_SUCCESS : XR_SESSION_NOT_FOCUSED;
}

// The strongest of the inputs bound to the action, as a number 0..1.
float actionValue(Action* action, XrPath subaction, bool& active) {
  float value = 0;
  active = false;
  // Without focus an action is inactive and reads 0, even if the script still holds its button
  // down.
  if (rt().state != XR_SESSION_STATE_FOCUSED) return 0;
  for (const Runtime::Input* input : boundInputs(action, subaction)) {
    // Being bound is enough to be active; the value may still be 0.
    active = true;
    // Starts from 0, so a negative axis value reads as 0.
    value = std::max(value, input->value);
  }
  return value;
}

XrResult XRAPI_CALL getActionStateFloat(XrSession, const XrActionStateGetInfo* info, XrActionStateFloat* state) {
  bool active;
  state->currentState = actionValue(reinterpret_cast<Action*>(info->action), info->subactionPath, active);
  state->isActive = active;
  // The same in the boolean state below: the game has to find changes by comparing with the value
  // it read before.
  state->changedSinceLastSync = XR_FALSE;
  state->lastChangeTime = rt().lastFrameTime;
  return XR_SUCCESS;
}

XrResult XRAPI_CALL getActionStateBoolean(XrSession, const XrActionStateGetInfo* info, XrActionStateBoolean* state) {
  bool active;
  // Strictly more than half: 0.5 still reads as released.
  state->currentState = actionValue(reinterpret_cast<Action*>(info->action), info->subactionPath, active) > 0.5f;
  state->isActive = active;
  state->changedSinceLastSync = XR_FALSE;
  state->lastChangeTime = rt().lastFrameTime;
  return XR_SUCCESS;
}

XrResult XRAPI_CALL getActionStatePose(XrSession, const XrActionStateGetInfo* info, XrActionStatePose* state) {
  // Active means focused and bound, not tracked. Whether the controller is seen shows in the flags
  // of locateSpace.
  state->isActive = rt().state == XR_SESSION_STATE_FOCUSED &&
                    !boundInputs(reinterpret_cast<Action*>(info->action), info->subactionPath).empty();
  return XR_SUCCESS;
}

XrResult XRAPI_CALL applyHapticFeedback(XrSession, const XrHapticActionInfo* info, const XrHapticBaseHeader* haptic) {
  Runtime& r = rt();
  if (r.lost) return XR_ERROR_INSTANCE_LOST;
  // Nothing is recorded without focus, so a pulse in the record is one a player would have felt.
  if (r.state != XR_SESSION_STATE_FOCUSED) return XR_SESSION_NOT_FOCUSED;
  if (haptic->type != XR_TYPE_HAPTIC_VIBRATION) return XR_ERROR_VALIDATION_FAILURE;
  const auto* v = reinterpret_cast<const XrHapticVibration*>(haptic);
  const std::string& hand = pathText(info->subactionPath);
  // The last part of the path: "/user/hand/right" becomes "right". The duration comes in
  // nanoseconds and is written in seconds, so 20,000,000 becomes 0.02.
  r.write({{"haptic", hand.substr(hand.rfind('/') + 1)},
           {"amplitude", v->amplitude},
           {"duration", static_cast<double>(v->duration) / 1e9},
           {"bound", !boundInputs(reinterpret_cast<Action*>(info->action), info->subactionPath).empty()}});
  return XR_SUCCESS;
}

XrResult XRAPI_CALL stopHapticFeedback(XrSession, const XrHapticActionInfo*) { return XR_SUCCESS; }

// ---- Foveation and refresh rate -------------------------------------------------------------

XrResult XRAPI_CALL createFoveationProfile(XrSession, const XrFoveationProfileCreateInfoFB* info,
                                           XrFoveationProfileFB* profile) {
  // Level 0, fixed, unless the chain below brings a level.
  auto* p = new FoveationProfile{0, false, 0};
  for (auto* next = static_cast<const XrBaseInStructure*>(info->next); next; next = next->next)
    if (next->type == XR_TYPE_FOVEATION_LEVEL_PROFILE_CREATE_INFO_FB) {
      const auto* level = reinterpret_cast<const XrFoveationLevelProfileCreateInfoFB*>(next);
      *p = {static_cast<int>(level->level), level->dynamic == XR_FOVEATION_DYNAMIC_LEVEL_ENABLED_FB,
            level->verticalOffset};
    }
  *profile = reinterpret_cast<XrFoveationProfileFB>(p);
  return XR_SUCCESS;
}

XrResult XRAPI_CALL destroyFoveationProfile(XrFoveationProfileFB profile) {
  // Swapchains keep no pointer to the profile, so the game may destroy it right after the update.
  delete reinterpret_cast<FoveationProfile*>(profile);
  return XR_SUCCESS;
}

XrResult XRAPI_CALL updateSwapchain(XrSwapchain swapchain, const XrSwapchainStateBaseHeaderFB* state) {
  const auto* s = reinterpret_cast<const Swapchain*>(swapchain);
  // A swapchain made without the foveation structure is refused, which catches a game that turns
  // foveation on without having prepared its swapchains.
  if (state->type != XR_TYPE_SWAPCHAIN_STATE_FOVEATION_FB || !s->foveated) return XR_ERROR_VALIDATION_FAILURE;
  const auto* p =
      reinterpret_cast<const FoveationProfile*>(reinterpret_cast<const XrSwapchainStateFoveationFB*>(state)->profile);
  // Recorded and nothing else: the images are drawn and read back the same way at any level.
  rt().write({{"foveation", p->level},
              {"dynamic", p->dynamic},
              {"verticalOffset", p->verticalOffset},
              {"swapchain", s->index}});
  return XR_SUCCESS;
}

XrResult XRAPI_CALL enumerateRefreshRates(XrSession, uint32_t capacity, uint32_t* count, float* rates) {
  const std::vector<float>& offered = rt().script.refreshRates;
  *count = static_cast<uint32_t>(offered.size());
  if (capacity == 0) return XR_SUCCESS;
  if (capacity < offered.size()) return XR_ERROR_SIZE_INSUFFICIENT;
  std::copy(offered.begin(), offered.end(), rates);
  return XR_SUCCESS;
}

XrResult XRAPI_CALL getRefreshRate(XrSession, float* rate) {
  *rate = rt().script.refreshRateNow;
  return XR_SUCCESS;
}

XrResult XRAPI_CALL requestRefreshRate(XrSession, float rate) {
  Runtime& r = rt();
  // An exact comparison, so the rate has to be one that enumerateRefreshRates gave.
  if (std::find(r.script.refreshRates.begin(), r.script.refreshRates.end(), rate) == r.script.refreshRates.end())
    return XR_ERROR_DISPLAY_REFRESH_RATE_UNSUPPORTED_FB;
  // The event carries the old rate and the new one, so it is queued before the old one is
  // overwritten below.
  queue(XrEventDataDisplayRefreshRateChangedFB{XR_TYPE_EVENT_DATA_DISPLAY_REFRESH_RATE_CHANGED_FB, nullptr,
                                               r.script.refreshRateNow, rate});
  // The next waitFrame already uses it: going from 72 to 90 Hz shortens the frame from 13,888,888
  // to 11,111,111 ns.
  r.script.refreshRateNow = rate;
  r.write({{"refreshRate", rate}});
  return XR_SUCCESS;
}

// ---- Entry points ---------------------------------------------------------------------------

XrResult XRAPI_CALL getInstanceProcAddr(XrInstance, const char* name, PFN_xrVoidFunction* function) {
  // Built once, at the first request, and the same whatever extensions the game has enabled. A new
  // entry point needs its line here, or the game is told that it is unsupported.
  static const std::map<std::string, PFN_xrVoidFunction> table = [] {
    std::map<std::string, PFN_xrVoidFunction> t;
    // The signatures are cast away to fit one table; the caller casts the pointer back to the type
    // that goes with the name.
    const auto put = [&t](const char* n, auto f) { t[n] = reinterpret_cast<PFN_xrVoidFunction>(f); };
    put("xrGetInstanceProcAddr", getInstanceProcAddr);
    put("xrEnumerateInstanceExtensionProperties", enumerateInstanceExtensionProperties);
    put("xrCreateInstance", createInstance);
    put("xrDestroyInstance", destroyInstance);
    put("xrGetInstanceProperties", getInstanceProperties);
    put("xrPollEvent", pollEvent);
    put("xrResultToString", resultToString);
    put("xrStructureTypeToString", structureTypeToString);
    put("xrStringToPath", stringToPath);
    put("xrPathToString", pathToString);
    put("xrGetSystem", getSystem);
    put("xrGetSystemProperties", getSystemProperties);
    put("xrEnumerateViewConfigurations", enumerateViewConfigurations);
    put("xrEnumerateViewConfigurationViews", enumerateViewConfigurationViews);
    put("xrEnumerateEnvironmentBlendModes", enumerateEnvironmentBlendModes);
    put("xrGetOpenGLGraphicsRequirementsKHR", getOpenGLGraphicsRequirements);
    put("xrCreateSession", createSession);
    put("xrDestroySession", destroySession);
    put("xrBeginSession", beginSession);
    put("xrEndSession", endSession);
    put("xrRequestExitSession", requestExitSession);
    put("xrEnumerateReferenceSpaces", enumerateReferenceSpaces);
    put("xrCreateReferenceSpace", createReferenceSpace);
    put("xrCreateActionSpace", createActionSpace);
    put("xrDestroySpace", destroySpace);
    put("xrLocateSpace", locateSpace);
    put("xrLocateViews", locateViews);
    put("xrEnumerateSwapchainFormats", enumerateSwapchainFormats);
    put("xrCreateSwapchain", createSwapchain);
    put("xrDestroySwapchain", destroySwapchain);
    put("xrEnumerateSwapchainImages", enumerateSwapchainImages);
    put("xrAcquireSwapchainImage", acquireSwapchainImage);
    put("xrWaitSwapchainImage", waitSwapchainImage);
    put("xrReleaseSwapchainImage", releaseSwapchainImage);
    put("xrWaitFrame", waitFrame);
    put("xrBeginFrame", beginFrame);
    put("xrEndFrame", endFrame);
    put("xrCreateActionSet", createActionSet);
    put("xrDestroyActionSet", destroyActionSet);
    put("xrCreateAction", createAction);
    put("xrDestroyAction", destroyAction);
    put("xrSuggestInteractionProfileBindings", suggestBindings);
    put("xrAttachSessionActionSets", attachActionSets);
    put("xrSyncActions", syncActions);
    put("xrGetActionStateFloat", getActionStateFloat);
    put("xrGetActionStateBoolean", getActionStateBoolean);
    put("xrGetActionStatePose", getActionStatePose);
    put("xrApplyHapticFeedback", applyHapticFeedback);
    put("xrStopHapticFeedback", stopHapticFeedback);
    put("xrCreateFoveationProfileFB", createFoveationProfile);
    put("xrDestroyFoveationProfileFB", destroyFoveationProfile);
    put("xrUpdateSwapchainFB", updateSwapchain);
    put("xrEnumerateDisplayRefreshRatesFB", enumerateRefreshRates);
    put("xrGetDisplayRefreshRateFB", getRefreshRate);
    put("xrRequestDisplayRefreshRateFB", requestRefreshRate);
    return t;
  }();
  // An unknown name gives a null pointer along with the error.
  const auto found = table.find(name);
  *function = found == table.end() ? nullptr : found->second;
  return found == table.end() ? XR_ERROR_FUNCTION_UNSUPPORTED : XR_SUCCESS;
}

}  // namespace

// C linkage keeps the name unmangled, since the loader looks it up by its text after opening the
// library. It settles the interface version and hands over getInstanceProcAddr, through which the
// loader reaches everything else.
extern "C" __attribute__((visibility("default"))) XrResult XRAPI_CALL
xrNegotiateLoaderRuntimeInterface(const XrNegotiateLoaderInfo* loaderInfo, XrNegotiateRuntimeRequest* request) {
  // The version this runtime is built for has to lie within the loader's range from minimum to
  // maximum; otherwise the request is left unfilled and the loader is refused.
  if (!loaderInfo || !request || loaderInfo->structType != XR_LOADER_INTERFACE_STRUCT_LOADER_INFO ||
      request->structType != XR_LOADER_INTERFACE_STRUCT_RUNTIME_REQUEST ||
      loaderInfo->minInterfaceVersion > XR_CURRENT_LOADER_RUNTIME_VERSION ||
      loaderInfo->maxInterfaceVersion < XR_CURRENT_LOADER_RUNTIME_VERSION)
    return XR_ERROR_INITIALIZATION_FAILED;
  request->runtimeInterfaceVersion = XR_CURRENT_LOADER_RUNTIME_VERSION;
  request->runtimeApiVersion = XR_CURRENT_API_VERSION;
  request->getInstanceProcAddr = getInstanceProcAddr;
  return XR_SUCCESS;
}
