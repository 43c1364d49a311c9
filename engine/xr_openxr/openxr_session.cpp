/*
 * Runs the game in a headset through OpenXR: it opens an instance, an OpenGL context and a
 * session, then repeats a loop that handles events, follows the session's state, waits for the
 * runtime's frame, steps the world and draws both eyes. Runtime calls mostly report through
 * check(), which on a lost runtime closes the session and instance on the spot and sets a time for
 * another try. A null instance_ or session_ therefore means "closed", and code that goes on after
 * a check must look at them again. Input and headset backends are thin adapters that call back
 * into the same session, so a world step can also end it. Events found anywhere are queued in
 * pending_ until pollHeadset hands them over.
 */
#include "engine/xr_openxr/openxr_session.h"

#include <openxr/openxr_reflection.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/camera.h"
#include "engine/core/world.h"

namespace tf {

namespace {

// XR_LIST_ENUM_XrResult applies this macro to each result code in the OpenXR headers, which gives
// the switch below one case per code without a list to maintain here.
#define TF_XR_RESULT_NAME(name, value) \
  case name: return #name;
// Gives a result's name for messages. The strings are literals, so nobody frees them, and a code
// the headers do not list falls to the default.
const char* resultName(XrResult result) {
  switch (result) { XR_LIST_ENUM_XrResult(TF_XR_RESULT_NAME) default : return "an unknown result"; }
}
#undef TF_XR_RESULT_NAME

// OpenXR's axes (x right, y up, z towards the viewer) into the game's (x right, y up, z ahead).
Vec3 toGame(const XrVector3f& v) { return {v.x, v.y, -v.z}; }
// Mirroring z turns the sense of rotations about x and y and keeps the one about z. A quarter turn
// to the left is (w 0.707, y 0.707) in OpenXR and takes its forward −z to −x; here it becomes y
// −0.707 and takes forward +z to −x, still left.
Quat toGame(const XrQuaternionf& q) { return Quat(q.w, -q.x, -q.y, q.z); }

constexpr float kHighTopOffset = -10;  // degrees: "high-top" lowers the sharp middle, thinning the top more

// High and HighTop share the runtime's highest level; applyFoveation tells them apart by the
// vertical offset it adds for HighTop.
XrFoveationLevelFB foveationLevelOf(FoveationLevel level) {
  switch (level) {
    case FoveationLevel::Off: return XR_FOVEATION_LEVEL_NONE_FB;
    case FoveationLevel::Low: return XR_FOVEATION_LEVEL_LOW_FB;
    case FoveationLevel::Medium: return XR_FOVEATION_LEVEL_MEDIUM_FB;
    case FoveationLevel::High:
    case FoveationLevel::HighTop: return XR_FOVEATION_LEVEL_HIGH_FB;
  }
  // Reached only by a value outside the enumerators, which then counts as no foveation.
  return XR_FOVEATION_LEVEL_NONE_FB;
}

// Fetches an extension's function, which has to be asked for by name and belongs to the instance
// it was asked of. Null means the runtime does not have it, so callers test the result before
// using it.
template <class F>
F function(XrInstance instance, const char* name) {
  PFN_xrVoidFunction f = nullptr;
  if (XR_FAILED(xrGetInstanceProcAddr(instance, name, &f))) return nullptr;
  return reinterpret_cast<F>(f);
}

// The loader writes its own errors to stderr (no runtime installed is one); the game says what
// matters in one line of its own. XR_LOADER_DEBUG set by the developer still wins.
void quietLoader() { setenv("XR_LOADER_DEBUG", "none", 0); }

// The instance "Tidefire" with `extensions`.
XrResult createInstance(const std::vector<const char*>& extensions, XrInstance& instance) {
  // The braces zero everything after the type, so the strncpy calls below, which copy at most one
  // character less than each field holds, leave the names terminated.
  XrInstanceCreateInfo info{XR_TYPE_INSTANCE_CREATE_INFO};
  std::strncpy(info.applicationInfo.applicationName, "Tidefire", XR_MAX_APPLICATION_NAME_SIZE - 1);
  std::strncpy(info.applicationInfo.engineName, "Tidefire", XR_MAX_ENGINE_NAME_SIZE - 1);
  info.applicationInfo.applicationVersion = 1;
  info.applicationInfo.engineVersion = 1;
  info.applicationInfo.apiVersion = XR_CURRENT_API_VERSION;
  // An empty list is allowed: headsetAvailable passes one, and with a count of 0 the pointer is
  // not read.
  info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
  info.enabledExtensionNames = extensions.data();
  return xrCreateInstance(&info, &instance);
}

// Shared by the quick probe and the real opening, so both look for the same kind of device.
const XrSystemGetInfo kHeadMounted{XR_TYPE_SYSTEM_GET_INFO, nullptr, XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY};

// Ctrl-C or a polite kill in a terminal asks the loop to stop, so the game quits as the player's
// own quit does and the profile is written; a second one ends the process as usual.
volatile std::sig_atomic_t stopAsked = 0;
// Runs inside a signal, so it only sets a flag that run() reads at the top of its loop. The
// default action is restored for the signal that came, not for the other: after one Ctrl-C a
// second ends the process, while a first SIGTERM is still taken politely.
extern "C" void askToStop(int signal) {
  stopAsked = 1;
  std::signal(signal, SIG_DFL);
}

// Forwards the game's input calls to the session. It holds a plain reference, so the session must
// outlive it.
class OpenXrInput : public InputBackend {
 public:
  explicit OpenXrInput(OpenXrSession& session) : session_(session) {}
  void read(RawInput& now) override { session_.readInput(now); }
  void pulse(Hand hand, float amplitude, float seconds) override { session_.pulse(hand, amplitude, seconds); }

 private:
  OpenXrSession& session_;
};

// Forwards head, hand and foveation calls in the same way, under the same rule that the session
// lives longer.
class OpenXrHeadset : public HeadsetBackend {
 public:
  explicit OpenXrHeadset(OpenXrSession& session) : session_(session) {}
  void poll(HeadsetFrame& frame) override { session_.pollHeadset(frame); }
  void setFoveation(FoveationLevel level, bool dynamic) override { session_.setFoveation(level, dynamic); }

 private:
  OpenXrSession& session_;
};

}  // namespace

// Opens everything or throws std::runtime_error with one message. Failures told by a false return
// and those thrown by the context or the renderer meet at the end, where both take the same way
// out.
OpenXrSession::OpenXrSession(Log& log, OpenXrOptions options) : log_(log), options_(options) {
  std::string error;
  try {
    if (openInstance(error)) {
      // Which context to make depends on the extensions openInstance found, so the instance comes
      // first, and openSession comes last because its graphics binding needs the context. Only one
      // of context_ and window_ is ever set, for the life of the object.
      if (offered_.egl)
        context_ = std::make_unique<OffscreenContext>();
      else
        window_ = std::make_unique<MirrorWindow>();
      renderer_ = std::make_unique<GlRenderer>();
      if (openSession(error)) return;
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  // A constructor that throws gets no destructor call, so the OpenXR handles must be released
  // here; the smart pointers clean up after themselves.
  closeInstance();
  throw std::runtime_error(error);
}

// Closing the session deletes framebuffers and renderbuffers, which needs the context current, and
// the renderer goes before the context it was made under.
OpenXrSession::~OpenXrSession() {
  makeCurrent();
  closeInstance();
  renderer_.reset();
  context_.reset();
  window_.reset();
}

void OpenXrSession::makeCurrent() {
  if (context_) context_->makeCurrent();
  if (window_) window_->makeCurrent();
}

// Answers whether a headset could be used by opening a bare instance and asking for a head-mounted
// system. It makes no context or session and destroys the instance before returning, whether or
// not a system was found, so a later openInstance starts fresh.
bool OpenXrSession::headsetAvailable() {
  quietLoader();
  uint32_t count = 0;
  XrInstance instance = XR_NULL_HANDLE;
  // The extension count itself is not used; the call fails early when there is no runtime to ask.
  if (XR_FAILED(xrEnumerateInstanceExtensionProperties(nullptr, 0, &count, nullptr)) ||
      XR_FAILED(createInstance({}, instance)))
    return false;
  XrSystemId system = XR_NULL_SYSTEM_ID;
  const bool found = XR_SUCCEEDED(xrGetSystem(instance, &kHeadMounted, &system));
  xrDestroyInstance(instance);
  return found;
}

std::unique_ptr<InputBackend> OpenXrSession::inputBackend() { return std::make_unique<OpenXrInput>(*this); }
std::unique_ptr<HeadsetBackend> OpenXrSession::headsetBackend() { return std::make_unique<OpenXrHeadset>(*this); }

// Finds the runtime, enables what it offers of the extensions wanted, and records the outcome in
// offered_. The returns of the form "error = text, false" set the message and yield false through
// the comma operator. A failure may leave instance_ open, so callers follow it with closeInstance.
bool OpenXrSession::openInstance(std::string& error) {
  quietLoader();
  uint32_t count = 0;
  XrResult result = xrEnumerateInstanceExtensionProperties(nullptr, 0, &count, nullptr);
  if (XR_FAILED(result))
    return error = std::string("no OpenXR runtime (") + resultName(result) +
                   "): set XR_RUNTIME_JSON to a runtime's manifest",
           false;
  // The usual OpenXR pair of calls: the first gave the count, this one fills the list, and each
  // element must carry its type beforehand.
  std::vector<XrExtensionProperties> extensions(count, {XR_TYPE_EXTENSION_PROPERTIES, nullptr, {}, 0});
  xrEnumerateInstanceExtensionProperties(nullptr, count, &count, extensions.data());
  const auto has = [&](const char* name) {
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const XrExtensionProperties& e) { return std::strcmp(e.extensionName, name) == 0; });
  };
  if (!has(XR_KHR_OPENGL_ENABLE_EXTENSION_NAME)) return error = "the OpenXR runtime cannot draw with OpenGL", false;
  std::vector<const char*> enabled{XR_KHR_OPENGL_ENABLE_EXTENSION_NAME};
  // Asking for an extension the runtime does not list would make xrCreateInstance fail, so
  // optional ones are enabled only when present, and the answer becomes the flag in offered_.
  const auto want = [&](const char* name) { return has(name) ? (enabled.push_back(name), true) : false; };
  offered_.egl = want(XR_MNDX_EGL_ENABLE_EXTENSION_NAME);
  offered_.depth = want(XR_KHR_COMPOSITION_LAYER_DEPTH_EXTENSION_NAME);
  offered_.userPresence = want(XR_EXT_USER_PRESENCE_EXTENSION_NAME);
  // Foveation needs all three extensions together. With only two of them offered, none is enabled
  // and the flag stays false.
  offered_.foveation = has(XR_FB_FOVEATION_EXTENSION_NAME) && has(XR_FB_FOVEATION_CONFIGURATION_EXTENSION_NAME) &&
                       has(XR_FB_SWAPCHAIN_UPDATE_STATE_EXTENSION_NAME);
  if (offered_.foveation)
    for (const char* name : {XR_FB_FOVEATION_EXTENSION_NAME, XR_FB_FOVEATION_CONFIGURATION_EXTENSION_NAME,
                             XR_FB_SWAPCHAIN_UPDATE_STATE_EXTENSION_NAME})
      enabled.push_back(name);
  offered_.refreshRate = want(XR_FB_DISPLAY_REFRESH_RATE_EXTENSION_NAME);

  result = createInstance(enabled, instance_);
  if (XR_FAILED(result)) {
    // instance_ doubles as the sign that an instance is open, so it is set back to null after a
    // refusal.
    instance_ = XR_NULL_HANDLE;
    return error = std::string("the OpenXR runtime refused the game (") + resultName(result) + ")", false;
  }
  XrInstanceProperties properties{XR_TYPE_INSTANCE_PROPERTIES};
  if (XR_SUCCEEDED(xrGetInstanceProperties(instance_, &properties))) runtimeName_ = properties.runtimeName;

  result = xrGetSystem(instance_, &kHeadMounted, &system_);
  if (XR_FAILED(result))
    return error = "no headset: the OpenXR runtime " + runtimeName_ + " has no head-mounted display (" +
                   resultName(result) + ")",
           false;
  // The presence structure is chained only when its extension was enabled. If the system then says
  // it cannot tell, offered_.userPresence turns false and setFocused derives mounting from focus
  // instead.
  XrSystemUserPresencePropertiesEXT presence{XR_TYPE_SYSTEM_USER_PRESENCE_PROPERTIES_EXT, nullptr, XR_FALSE};
  XrSystemProperties systemProperties{XR_TYPE_SYSTEM_PROPERTIES, offered_.userPresence ? &presence : nullptr};
  if (XR_SUCCEEDED(xrGetSystemProperties(instance_, system_, &systemProperties)))
    offered_.userPresence = offered_.userPresence && presence.supportsUserPresence;

  if (offered_.foveation) {
    createFoveationProfile_ = function<PFN_xrCreateFoveationProfileFB>(instance_, "xrCreateFoveationProfileFB");
    destroyFoveationProfile_ = function<PFN_xrDestroyFoveationProfileFB>(instance_, "xrDestroyFoveationProfileFB");
    updateSwapchain_ = function<PFN_xrUpdateSwapchainFB>(instance_, "xrUpdateSwapchainFB");
    // A function that could not be fetched switches the feature off, so code guarded by the flag
    // can call the pointers without testing them.
    offered_.foveation = createFoveationProfile_ && destroyFoveationProfile_ && updateSwapchain_;
  }
  if (offered_.refreshRate) {
    enumerateRefreshRates_ =
        function<PFN_xrEnumerateDisplayRefreshRatesFB>(instance_, "xrEnumerateDisplayRefreshRatesFB");
    requestRefreshRate_ = function<PFN_xrRequestDisplayRefreshRateFB>(instance_, "xrRequestDisplayRefreshRateFB");
    offered_.refreshRate = enumerateRefreshRates_ && requestRefreshRate_;
  }
  return true;
}

// Builds the session and all that hangs on it for the instance just opened. It runs at the start
// and again after every recovery, each time with the context and renderer the constructor made.
bool OpenXrSession::openSession(std::string& error) {
  makeCurrent();
  // OpenXR requires this question before xrCreateSession; without it the session would be refused.
  auto requirements = function<PFN_xrGetOpenGLGraphicsRequirementsKHR>(instance_, "xrGetOpenGLGraphicsRequirementsKHR");
  XrGraphicsRequirementsOpenGLKHR needs{XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR};
  if (!requirements || XR_FAILED(requirements(instance_, system_, &needs)))
    return error = "the OpenXR runtime does not say which OpenGL it needs", false;
  // epoxy_gl_version gives ten times the major version plus the minor one: 33 becomes 3 and 3, so
  // a runtime that needs 4.5 is turned down on a 3.3 context. It reads the current context, hence
  // makeCurrent above.
  if (needs.minApiVersionSupported > XR_MAKE_VERSION(epoxy_gl_version() / 10, epoxy_gl_version() % 10, 0))
    return error = "the OpenXR runtime needs a newer OpenGL than this machine's", false;

  // The context was made for the runtime first found; one found again later must take it too.
  if (context_ && !offered_.egl) return error = "the OpenXR runtime no longer takes the game's EGL context", false;
  XrGraphicsBindingEGLMNDX egl{XR_TYPE_GRAPHICS_BINDING_EGL_MNDX};
  if (context_)
    egl = {XR_TYPE_GRAPHICS_BINDING_EGL_MNDX,
           nullptr,
           eglGetProcAddress,
           context_->display(),
           nullptr,
           context_->context()};
  // The choice goes by the context that exists, not by offered_.egl. A game that started with a
  // window keeps the Xlib binding even if a runtime found later would take EGL.
  const void* binding = context_ ? static_cast<const void*>(&egl) : static_cast<const void*>(&window_->binding());
  const XrSessionCreateInfo info{XR_TYPE_SESSION_CREATE_INFO, binding, 0, system_};
  if (const XrResult result = xrCreateSession(instance_, &info, &session_); XR_FAILED(result)) {
    session_ = XR_NULL_HANDLE;
    return error = std::string("the OpenXR runtime opens no session (") + resultName(result) + ")", false;
  }

  uint32_t count = 0;
  xrEnumerateReferenceSpaces(session_, 0, &count, nullptr);
  std::vector<XrReferenceSpaceType> spaces(count);
  xrEnumerateReferenceSpaces(session_, count, &count, spaces.data());
  // The stage space has its origin on the floor and is preferred; the local space serves where the
  // runtime lists no stage.
  const bool stage = std::find(spaces.begin(), spaces.end(), XR_REFERENCE_SPACE_TYPE_STAGE) != spaces.end();
  // Without a floor the local space's origin is the player's head: the game's space sits a
  // standing eye height below it.
  appSpaceType_ = stage ? XR_REFERENCE_SPACE_TYPE_STAGE : XR_REFERENCE_SPACE_TYPE_LOCAL;
  // The pose is a unit quaternion (x, y, z, w) and a position. In the local case, with an eye
  // height h, the origin lies at y = −h, so a head at local height 0 reads h in the game's space.
  appSpaceOffset_ = {{0, 0, 0, 1}, {0, stage ? 0 : -kStandingEyeHeight, 0}};
  // A recentring still waiting from an earlier session says nothing about the space made below.
  spaceChange_.reset();
  XrReferenceSpaceCreateInfo space{XR_TYPE_REFERENCE_SPACE_CREATE_INFO, nullptr, appSpaceType_, appSpaceOffset_};
  XrResult result = xrCreateReferenceSpace(session_, &space, &appSpace_);
  // The same structure is reused for the view space, which follows the head; its pose must return
  // to identity or the eye-height offset would be added to the head.
  space.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_VIEW;
  space.poseInReferenceSpace = {{0, 0, 0, 1}, {0, 0, 0}};
  if (XR_SUCCEEDED(result)) result = xrCreateReferenceSpace(session_, &space, &viewSpace_);
  if (XR_FAILED(result)) return error = std::string("no reference space (") + resultName(result) + ")", false;

  makeActions();
  makeSwapchains();
  // makeSwapchains returns nothing, so a missing colour swapchain is how its failure shows.
  if (!eyes_[0].color || !eyes_[1].color)
    return error = "the OpenXR runtime gives no images to draw the eyes into", false;
  // The new session knows none of the earlier settings. Marking foveation dirty and the applied
  // rate as −1 makes the next pass of run() send both again.
  state_ = XR_SESSION_STATE_UNKNOWN;
  foveationDirty_ = true;
  frameRateApplied_ = -1;
  log_.info("Headset: " + runtimeName_ + (stage ? ", stage space" : ", local space"));
  return true;
}

// Creates the actions, suggests where they sit on each controller and attaches them to the
// session. The order is fixed by OpenXR: after attaching, the set takes no more actions and its
// bindings no more suggestions.
void OpenXrSession::makeActions() {
  XrActionSetCreateInfo set{XR_TYPE_ACTION_SET_CREATE_INFO};
  std::strcpy(set.actionSetName, "play");
  std::strcpy(set.localizedActionSetName, "Play");
  if (!check(xrCreateActionSet(instance_, &set, &actionSet_), "xrCreateActionSet")) return;
  // Index 0 is the left hand and 1 the right, here and in aimSpaces_, hands_ and RawInput's
  // triggers.
  xrStringToPath(instance_, "/user/hand/left", &handPaths_[0]);
  xrStringToPath(instance_, "/user/hand/right", &handPaths_[1]);

  struct Definition {
    GameAction action;
    const char* name;
    const char* shown;
    XrActionType type;
    bool perHand;
  };
  static constexpr Definition kDefinitions[] = {
      {GameAction::IndexTrigger, "index_trigger", "Index trigger", XR_ACTION_TYPE_FLOAT_INPUT, true},
      {GameAction::Aim, "aim", "Aim", XR_ACTION_TYPE_POSE_INPUT, true},
      {GameAction::Haptic, "haptic", "Vibration", XR_ACTION_TYPE_VIBRATION_OUTPUT, true},
      {GameAction::Start, "start", "Start", XR_ACTION_TYPE_BOOLEAN_INPUT, false},
      {GameAction::Back, "back", "Back", XR_ACTION_TYPE_BOOLEAN_INPUT, false},
      {GameAction::KeyA, "key_a", "A", XR_ACTION_TYPE_BOOLEAN_INPUT, false},
  };
  // Actions are stored by the value of their GameAction, so the order of the table above does not
  // matter, but an enumerator without a row would leave a null action for the bindings to use.
  for (const Definition& d : kDefinitions) {
    XrActionCreateInfo info{XR_TYPE_ACTION_CREATE_INFO};
    std::strcpy(info.actionName, d.name);
    std::strcpy(info.localizedActionName, d.shown);
    info.actionType = d.type;
    // Subaction paths let one action be read separately for each hand. An action made without them
    // must be read with XR_NULL_PATH, as held() does.
    info.countSubactionPaths = d.perHand ? 2 : 0;
    info.subactionPaths = d.perHand ? handPaths_.data() : nullptr;
    check(xrCreateAction(actionSet_, &info, &actions_[static_cast<size_t>(d.action)]), "xrCreateAction");
  }

  std::vector<XrActionSuggestedBinding> bindings;
  for (const ProfileBindings& profile : suggestedBindings()) {
    bindings.clear();
    for (const SuggestedBinding& b : profile.bindings) {
      XrPath path = XR_NULL_PATH;
      xrStringToPath(instance_, b.path, &path);
      bindings.push_back({actions_[static_cast<size_t>(b.action)], path});
    }
    XrPath profilePath = XR_NULL_PATH;
    xrStringToPath(instance_, profile.profile, &profilePath);
    const XrInteractionProfileSuggestedBinding suggested{XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING, nullptr,
                                                         profilePath, static_cast<uint32_t>(bindings.size()),
                                                         bindings.data()};
    // A refusal is only logged, not passed to check(): the runtime may not know this controller,
    // and the remaining profiles can still be bound.
    if (const XrResult r = xrSuggestInteractionProfileBindings(instance_, &suggested); XR_FAILED(r))
      log_.info(std::string("Headset: no bindings for ") + profile.profile + " (" + resultName(r) + ")");
  }

  // A pose action has no value to read; the hand is found by locating a space tied to the action
  // and to one hand's path.
  for (size_t hand = 0; hand < 2; ++hand) {
    const XrActionSpaceCreateInfo info{XR_TYPE_ACTION_SPACE_CREATE_INFO,
                                       nullptr,
                                       actions_[static_cast<size_t>(GameAction::Aim)],
                                       handPaths_[hand],
                                       {{0, 0, 0, 1}, {0, 0, 0}}};
    check(xrCreateActionSpace(session_, &info, &aimSpaces_[hand]), "xrCreateActionSpace");
  }
  const XrSessionActionSetsAttachInfo attach{XR_TYPE_SESSION_ACTION_SETS_ATTACH_INFO, nullptr, 1, &actionSet_};
  check(xrAttachSessionActionSets(session_, &attach), "xrAttachSessionActionSets");
}

// Makes each eye's images and the framebuffers that draw into them. An early return leaves at
// least one eye without a colour swapchain, which openSession then reports.
void OpenXrSession::makeSwapchains() {
  uint32_t count = 0;
  xrEnumerateSwapchainFormats(session_, 0, &count, nullptr);
  std::vector<int64_t> formats(count);
  xrEnumerateSwapchainFormats(session_, count, &count, formats.data());
  // Picks by our order of preference, not the runtime's: if it lists GL_RGBA8 before
  // GL_SRGB8_ALPHA8, the sRGB format still wins. 0 means none of the wanted formats is there.
  const auto first = [&](std::initializer_list<int64_t> wanted) -> int64_t {
    for (int64_t w : wanted)
      if (std::find(formats.begin(), formats.end(), w) != formats.end()) return w;
    return 0;
  };
  // The game's colours are already display colours: written unchanged into an sRGB image they
  // show as on the desktop, so GL_FRAMEBUFFER_SRGB stays off.
  colorFormat_ = first({GL_SRGB8_ALPHA8, GL_RGBA8});
  depthFormat_ = offered_.depth ? first({GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT16}) : 0;
  if (!colorFormat_) return;

  XrViewConfigurationView views[2]{{XR_TYPE_VIEW_CONFIGURATION_VIEW}, {XR_TYPE_VIEW_CONFIGURATION_VIEW}};
  if (XR_FAILED(xrEnumerateViewConfigurationViews(instance_, system_, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 2,
                                                  &count, views)) ||
      count != 2)
    return;
  // Lists a swapchain's OpenGL textures. The runtime owns them, so closeSession destroys the
  // swapchain and never deletes the textures itself.
  const auto images = [](XrSwapchain swapchain) {
    uint32_t n = 0;
    xrEnumerateSwapchainImages(swapchain, 0, &n, nullptr);
    std::vector<XrSwapchainImageOpenGLKHR> list(n, {XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR, nullptr, 0});
    xrEnumerateSwapchainImages(swapchain, n, &n, reinterpret_cast<XrSwapchainImageBaseHeader*>(list.data()));
    std::vector<GLuint> out;
    for (const auto& image : list) out.push_back(image.image);
    return out;
  };
  for (size_t e = 0; e < 2; ++e) {
    Eye& eye = eyes_[e];
    eye.width = static_cast<int>(views[e].recommendedImageRectWidth);
    eye.height = static_cast<int>(views[e].recommendedImageRectHeight);
    // Chained into the creation so that the colour swapchain accepts the foveation profiles
    // applyFoveation sends it later.
    XrSwapchainCreateInfoFoveationFB foveation{XR_TYPE_SWAPCHAIN_CREATE_INFO_FOVEATION_FB, nullptr, 0};
    XrSwapchainCreateInfo info{XR_TYPE_SWAPCHAIN_CREATE_INFO,
                               offered_.foveation ? &foveation : nullptr,
                               0,
                               XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT | XR_SWAPCHAIN_USAGE_SAMPLED_BIT,
                               colorFormat_,
                               1,
                               views[e].recommendedImageRectWidth,
                               views[e].recommendedImageRectHeight,
                               1,
                               1,
                               1};
    if (!check(xrCreateSwapchain(session_, &info, &eye.color), "xrCreateSwapchain")) return;
    eye.colorImages = images(eye.color);
    if (depthFormat_) {
      // The creation info is reused for depth with the same size and counts; the foveation
      // structure must be taken off, since only the colour images are foveated.
      info.next = nullptr;
      info.usageFlags = XR_SWAPCHAIN_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
      info.format = depthFormat_;
      if (check(xrCreateSwapchain(session_, &info, &eye.depth), "xrCreateSwapchain"))
        eye.depthImages = images(eye.depth);
    }
    // Covers both a runtime without depth layers and a depth swapchain that failed. One
    // renderbuffer is enough for all of the eye's framebuffers, as only one of them is drawn at a
    // time.
    if (!eye.depth) {
      glGenRenderbuffers(1, &eye.depthBuffer);
      glBindRenderbuffer(GL_RENDERBUFFER, eye.depthBuffer);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, eye.width, eye.height);
    }
    eye.framebuffers.resize(eye.colorImages.size());
    glGenFramebuffers(static_cast<GLsizei>(eye.framebuffers.size()), eye.framebuffers.data());
    // Framebuffer i belongs to colour image i for good. A depth swapchain has its own image index
    // each frame, so its attachment is left to drawEye.
    for (size_t i = 0; i < eye.framebuffers.size(); ++i) {
      glBindFramebuffer(GL_FRAMEBUFFER, eye.framebuffers[i]);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, eye.colorImages[i], 0);
      if (eye.depthBuffer)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, eye.depthBuffer);
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Undoes openSession and may be called at any time, also twice, since a null session_ returns at
// once. The OpenGL context must be current for the deletions.
void OpenXrSession::closeSession() {
  if (!session_) return;
  setFocused(false);  // the game freezes while the headset shows nothing of it
  // Framebuffers go before the swapchains whose textures they refer to, and the reset to an empty
  // Eye keeps a second close from freeing anything again.
  for (Eye& eye : eyes_) {
    if (!eye.framebuffers.empty())
      glDeleteFramebuffers(static_cast<GLsizei>(eye.framebuffers.size()), eye.framebuffers.data());
    if (eye.depthBuffer) glDeleteRenderbuffers(1, &eye.depthBuffer);
    if (eye.color) xrDestroySwapchain(eye.color);
    if (eye.depth) xrDestroySwapchain(eye.depth);
    eye = Eye{};
  }
  for (XrSpace& space : aimSpaces_)
    if (space) xrDestroySpace(std::exchange(space, XR_NULL_HANDLE));
  if (appSpace_) xrDestroySpace(std::exchange(appSpace_, XR_NULL_HANDLE));
  if (viewSpace_) xrDestroySpace(std::exchange(viewSpace_, XR_NULL_HANDLE));
  if (actionSet_) xrDestroyActionSet(std::exchange(actionSet_, XR_NULL_HANDLE));  // and its actions
  // These handles died with the action set, so they are cleared and not destroyed one by one.
  actions_ = {};
  xrDestroySession(std::exchange(session_, XR_NULL_HANDLE));
  state_ = XR_SESSION_STATE_UNKNOWN;
  running_ = false;
  // With both times at 0, pollHeadset locates nothing until a frame has been waited for, and the
  // first new frame takes its length from the display period instead of a time before the gap.
  displayTime_ = lastDisplayTime_ = 0;
}

// The session must go before the instance that owns it, and the system id means nothing without
// that instance.
void OpenXrSession::closeInstance() {
  closeSession();
  if (instance_) xrDestroyInstance(std::exchange(instance_, XR_NULL_HANDLE));
  system_ = XR_NULL_SYSTEM_ID;
}

// Returns whether a call succeeded, and logs when it did not. For the three results that mean the
// runtime is gone it also closes the instance and everything in it, so after a false return the
// handles the caller was using may be null.
bool OpenXrSession::check(XrResult result, const char* what) {
  if (XR_SUCCEEDED(result)) return true;
  if (result == XR_ERROR_INSTANCE_LOST || result == XR_ERROR_SESSION_LOST || result == XR_ERROR_RUNTIME_FAILURE) {
    log_.warning(std::string("Headset: the OpenXR runtime was lost (") + what + ": " + resultName(result) +
                 "); looking for it again shortly");
    closeInstance();
    // clock_ counts the seconds run() has been looping. With retrySeconds at 3, a loss at 40 is
    // tried again from 43 on.
    retryAt_ = clock_ + options_.retrySeconds;
    return false;
  }
  log_.warning(std::string("Headset: ") + what + " failed: " + resultName(result));
  return false;
}

// ---- Events and the session's states --------------------------------------------------------

void OpenXrSession::pumpEvents() {
  XrEventDataBuffer event;
  // The condition is tested on each pass because handling an event can close the instance.
  while (instance_) {
    // xrPollEvent overwrites the buffer with the event it delivers, so the type has to be put back
    // before every call.
    event.type = XR_TYPE_EVENT_DATA_BUFFER;
    event.next = nullptr;
    const XrResult result = xrPollEvent(instance_, &event);
    // XR_EVENT_UNAVAILABLE is a success code and check() would let it pass, so the empty queue is
    // recognised first.
    if (result == XR_EVENT_UNAVAILABLE || !check(result, "xrPollEvent")) return;
    switch (event.type) {
      case XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED: {
        const auto& changed = reinterpret_cast<const XrEventDataSessionStateChanged&>(event);
        // An event left over from another session must not change the state of this one.
        if (changed.session == session_) sessionState(changed.state);
        break;
      }
      case XR_TYPE_EVENT_DATA_INSTANCE_LOSS_PENDING:
        log_.warning("Headset: the OpenXR runtime is going away; looking for it again shortly");
        closeInstance();
        retryAt_ = clock_ + options_.retrySeconds;
        return;
      case XR_TYPE_EVENT_DATA_REFERENCE_SPACE_CHANGE_PENDING:
        spaceChanged(reinterpret_cast<const XrEventDataReferenceSpaceChangePending&>(event));
        break;
      case XR_TYPE_EVENT_DATA_DISPLAY_REFRESH_RATE_CHANGED_FB:
        log_.info("Headset: display refresh rate " +
                  std::to_string(static_cast<int>(std::lround(
                      reinterpret_cast<const XrEventDataDisplayRefreshRateChangedFB&>(event).toDisplayRefreshRate))) +
                  " Hz");
        break;
      default:
        // The presence type is a constant declared in openxr_headers.h, not an enumerator of the
        // OpenXR headers in use, so it is compared here instead of having its own case label.
        if (event.type == XR_TYPE_EVENT_DATA_USER_PRESENCE_CHANGED_EXT)
          setMounted(reinterpret_cast<const XrEventDataUserPresenceChangedEXT&>(event).isUserPresent);
        break;
    }
  }
}

// Works out how far the game's space moves when the runtime recentres, and keeps it until the time
// it takes effect. Changes to other sessions or to spaces the game is not built on are ignored.
void OpenXrSession::spaceChanged(const XrEventDataReferenceSpaceChangePending& change) {
  if (change.session != session_ || change.referenceSpaceType != appSpaceType_) return;
  if (!change.poseValid) {
    log_.info("Headset: the runtime recentred the play space without saying how far; the rig stays");
    return;
  }
  // The game's space is the reference space carried by our offset O, so the game's new space in
  // its old one is O⁻¹ · P · O, with P the reference space's move.
  const Vec3 offsetPosition = toGame(appSpaceOffset_.position);
  const Quat offsetRotation = toGame(appSpaceOffset_.orientation);
  const Quat toOffset = glm::inverse(offsetRotation);
  // An example with the local space, where O only lowers by h: a shift P of 1 m along x gives a
  // moved position of (1, −h, 0), and taking away (0, −h, 0) leaves (1, 0, 0). A turn about the
  // vertical leaves O's position alone, so it adds no shift.
  const Vec3 movedPosition =
      toGame(change.poseInPreviousSpace.position) + toGame(change.poseInPreviousSpace.orientation) * offsetPosition;
  const Quat movedRotation = toGame(change.poseInPreviousSpace.orientation) * offsetRotation;
  SpaceMove move{toOffset * (movedPosition - offsetPosition), toOffset * movedRotation};
  if (spaceChange_) {  // one not yet reached: this one is told in the space after it
    move = {spaceChange_->move.position + spaceChange_->move.rotation * move.position,
            spaceChange_->move.rotation * move.rotation};
  }
  // Two moves waiting together are handed over as one, at the later of their times.
  spaceChange_ = SpaceChange{std::max(change.changeTime, spaceChange_ ? spaceChange_->at : XrTime{0}), move};
  log_.info("Headset: the runtime recentred the play space; the rig moves with it");
}

// Only records the state; advance() and leave() act on it. Any state but FOCUSED counts as focus
// lost, including VISIBLE, where the picture is still shown.
void OpenXrSession::sessionState(XrSessionState state) {
  state_ = state;
  setFocused(state == XR_SESSION_STATE_FOCUSED);
}

// Queues an event only when the value changes, so repeated states add nothing.
void OpenXrSession::setFocused(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  pending_.push_back(focused ? HeadsetEvent::FocusAcquired : HeadsetEvent::FocusLost);
  // Where the runtime cannot tell who wears the headset, focus stands in for it: becoming FOCUSED
  // then queues FocusAcquired followed by Mounted.
  if (!offered_.userPresence) setMounted(focused);
}

// Fed by the presence event or by setFocused; a repeat of the known value is dropped.
void OpenXrSession::setMounted(bool mounted) {
  if (mounted == mounted_) return;
  mounted_ = mounted;
  pending_.push_back(mounted ? HeadsetEvent::Mounted : HeadsetEvent::Unmounted);
}

// Takes the step the session's state asks for, once per loop. Without an instance it looks for the
// runtime again when retryAt_ has passed.
void OpenXrSession::advance(World& world) {
  if (!instance_) {
    if (clock_ < retryAt_) return;
    std::string error;
    if (openInstance(error) && openSession(error)) {
      log_.info("Headset: the OpenXR runtime is back");
    } else {
      // The instance may have opened while the session did not; closing it brings back the null
      // instance_ that leads here again at the next try.
      closeInstance();
      retryAt_ = clock_ + options_.retrySeconds;
    }
    return;
  }
  switch (state_) {
    case XR_SESSION_STATE_READY:
      // READY can still be the state on the following passes, until the runtime reports the next
      // one, so running_ keeps the session from being begun twice.
      if (!running_) {
        const XrSessionBeginInfo begin{XR_TYPE_SESSION_BEGIN_INFO, nullptr, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO};
        running_ = check(xrBeginSession(session_, &begin), "xrBeginSession");
      }
      break;
    case XR_SESSION_STATE_STOPPING:
      if (running_) {
        // Cleared before the call, so no more frames are waited for even if ending the session
        // fails.
        running_ = false;
        check(xrEndSession(session_), "xrEndSession");
      }
      break;
    case XR_SESSION_STATE_LOSS_PENDING:
      log_.warning("Headset: the session is lost; trying again shortly");
      closeInstance();
      retryAt_ = clock_ + options_.retrySeconds;
      break;
    case XR_SESSION_STATE_EXITING:
      world.quit();  // as the player's own quit: the profile is written on the way out
      break;
    default: break;
  }
}

// ---- Device settings ------------------------------------------------------------------------

void OpenXrSession::setFoveation(FoveationLevel level, bool dynamic) {
  // Only stores the wish; applyFoveation sends it from the loop. Several changes between two
  // frames therefore cost one update, and a change made while no session is open waits for the
  // next one.
  foveationLevel_ = level;
  dynamicFoveation_ = dynamic;
  foveationDirty_ = true;
}

void OpenXrSession::applyFoveation() {
  if (!foveationDirty_ || !session_) return;
  // Cleared before the work, so a profile the runtime refuses is not tried anew every frame. A new
  // session or a new setting marks it again.
  foveationDirty_ = false;
  if (!offered_.foveation) {
    // Told once, and only when foveation is really asked for: Off, then High, then Low logs a
    // single line, at High.
    if (foveationLevel_ != FoveationLevel::Off && !foveationMissingTold_)
      log_.info("Headset: the OpenXR runtime has no foveation (XR_FB_foveation); the setting is kept");
    foveationMissingTold_ = foveationMissingTold_ || foveationLevel_ != FoveationLevel::Off;
    return;
  }
  XrFoveationLevelProfileCreateInfoFB level{
      XR_TYPE_FOVEATION_LEVEL_PROFILE_CREATE_INFO_FB, nullptr, foveationLevelOf(foveationLevel_),
      foveationLevel_ == FoveationLevel::HighTop ? kHighTopOffset : 0,
      dynamicFoveation_ ? XR_FOVEATION_DYNAMIC_LEVEL_ENABLED_FB : XR_FOVEATION_DYNAMIC_DISABLED_FB};
  XrFoveationProfileCreateInfoFB info{XR_TYPE_FOVEATION_PROFILE_CREATE_INFO_FB, &level};
  XrFoveationProfileFB profile = XR_NULL_HANDLE;
  if (!check(createFoveationProfile_(session_, &info, &profile), "xrCreateFoveationProfileFB")) return;
  // One profile serves both eyes' colour swapchains.
  XrSwapchainStateFoveationFB state{XR_TYPE_SWAPCHAIN_STATE_FOVEATION_FB, nullptr, 0, profile};
  for (const Eye& eye : eyes_)
    check(updateSwapchain_(eye.color, reinterpret_cast<XrSwapchainStateBaseHeaderFB*>(&state)), "xrUpdateSwapchainFB");
  destroyFoveationProfile_(profile);  // the swapchains keep what it said
}

void OpenXrSession::applyFrameRate(World& world) {
  const int rate = world.time().targetFrameRate;
  // Works only on a change of the target. Before a session exists nothing is recorded, so the rate
  // is still sent once there is one.
  if (rate == frameRateApplied_ || !session_ || !offered_.refreshRate) return;
  frameRateApplied_ = rate;
  // A target of 0 or less asks for no particular rate, and the display is left at the one it has.
  if (rate <= 0) return;
  uint32_t count = 0;
  enumerateRefreshRates_(session_, 0, &count, nullptr);
  std::vector<float> rates(count);
  enumerateRefreshRates_(session_, count, &count, rates.data());
  if (rates.empty()) return;
  // The display only takes rates it lists. From 72, 80, 90 and 120, a target of 60 gives 72; a
  // target of 76 is 4 away from both 72 and 80 and gives whichever is listed first.
  const float nearest = *std::min_element(rates.begin(), rates.end(), [rate](float a, float b) {
    return std::abs(a - static_cast<float>(rate)) < std::abs(b - static_cast<float>(rate));
  });
  check(requestRefreshRate_(session_, nearest), "xrRequestDisplayRefreshRateFB");
}

// ---- Input ----------------------------------------------------------------------------------

void OpenXrSession::readInput(RawInput& now) {
  // Cleared before anything can return, so a lost focus or a failed sync reads as all released and
  // not as buttons stuck down.
  now = RawInput{};
  if (!session_ || !focused_) return;  // the runtime hands the controllers to the game only while focused
  // XR_NULL_PATH here means the whole set, for both hands.
  const XrActiveActionSet active{actionSet_, XR_NULL_PATH};
  const XrActionsSyncInfo sync{XR_TYPE_ACTIONS_SYNC_INFO, nullptr, 1, &active};
  // The states read below are those of the last sync; without this call they would not change.
  if (!check(xrSyncActions(session_, &sync), "xrSyncActions")) return;
  for (size_t hand = 0; hand < 2; ++hand) {
    const XrActionStateGetInfo get{XR_TYPE_ACTION_STATE_GET_INFO, nullptr,
                                   actions_[static_cast<size_t>(GameAction::IndexTrigger)], handPaths_[hand]};
    XrActionStateFloat value{XR_TYPE_ACTION_STATE_FLOAT};
    // An action is inactive while no controller supplies it, and the trigger then keeps the 0 it
    // was cleared to.
    if (XR_SUCCEEDED(xrGetActionStateFloat(session_, &get, &value)) && value.isActive)
      now.indexTrigger[hand] = std::clamp(value.currentState, 0.0f, 1.0f);
  }
  const auto held = [&](GameAction action) {
    const XrActionStateGetInfo get{XR_TYPE_ACTION_STATE_GET_INFO, nullptr, actions_[static_cast<size_t>(action)],
                                   XR_NULL_PATH};
    XrActionStateBoolean value{XR_TYPE_ACTION_STATE_BOOLEAN};
    return XR_SUCCEEDED(xrGetActionStateBoolean(session_, &get, &value)) && value.isActive && value.currentState;
  };
  now.start = held(GameAction::Start);
  now.back = held(GameAction::Back);
  now.keys[static_cast<size_t>(Key::A)] = held(GameAction::KeyA);
}

void OpenXrSession::pulse(Hand hand, float amplitude, float seconds) {
  // Without focus the runtime would not play the pulse, so it is dropped and not saved for later.
  if (!session_ || !focused_) return;
  // OpenXR counts time in nanoseconds: 0.1 s becomes 100,000,000. The amplitude is held to 0 to 1,
  // so 1.5 plays as 1.
  XrHapticVibration vibration{XR_TYPE_HAPTIC_VIBRATION, nullptr, static_cast<XrDuration>(seconds * 1e9f),
                              XR_FREQUENCY_UNSPECIFIED, std::clamp(amplitude, 0.0f, 1.0f)};
  const XrHapticActionInfo info{XR_TYPE_HAPTIC_ACTION_INFO, nullptr, actions_[static_cast<size_t>(GameAction::Haptic)],
                                handPaths_[static_cast<size_t>(hand)]};
  check(xrApplyHapticFeedback(session_, &info, reinterpret_cast<const XrHapticBaseHeader*>(&vibration)),
        "xrApplyHapticFeedback");
}

// Finds a space at the time the next picture will be shown. When that fails the last pose is kept
// with tracked false, so a hand that drops out stays where it was and does not jump to the origin.
TrackedPose OpenXrSession::locate(XrSpace space, const TrackedPose& before) const {
  TrackedPose out = before;
  out.tracked = false;
  XrSpaceLocation location{XR_TYPE_SPACE_LOCATION};
  if (!space || XR_FAILED(xrLocateSpace(space, appSpace_, displayTime_, &location))) return out;
  // All four bits are needed: a position the runtime only estimates is valid but not tracked, and
  // counts as lost here.
  constexpr XrSpaceLocationFlags kTracked =
      XR_SPACE_LOCATION_POSITION_VALID_BIT | XR_SPACE_LOCATION_ORIENTATION_VALID_BIT |
      XR_SPACE_LOCATION_POSITION_TRACKED_BIT | XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT;
  if ((location.locationFlags & kTracked) != kTracked) return out;
  return {true, toGame(location.pose.position), toGame(location.pose.orientation)};
}

// Gives the game the queued events, a recentring that has become due, and the poses of head and
// hands.
void OpenXrSession::pollHeadset(HeadsetFrame& frame) {
  // Comes before the test of session_ below, since an event can close the session.
  pumpEvents();
  frame.events.insert(frame.events.end(), pending_.begin(), pending_.end());
  pending_.clear();
  // displayTime_ is 0 until run() has waited for a frame, and xrLocateSpace does not accept that
  // as a time.
  if (session_ && running_ && displayTime_) {
    // The runtime reports poses in the new space from this time on, so the move has to arrive in
    // the same frame as the first of them: earlier or later, the player would jump. It is handed
    // over once.
    if (spaceChange_ && displayTime_ >= spaceChange_->at) {
      frame.spaceMoved = spaceChange_->move;
      spaceChange_.reset();
    }
    head_ = locate(viewSpace_, head_);
    for (size_t hand = 0; hand < 2; ++hand) hands_[hand] = locate(aimSpaces_[hand], hands_[hand]);
  }
  frame.head = head_;
  frame.leftHand = hands_[0];
  frame.rightHand = hands_[1];
}

// ---- Frames ---------------------------------------------------------------------------------

void OpenXrSession::drawEye(World& world, int index) {
  // Draws one eye and fills its part of the projection layer. For each swapchain the order is
  // acquire, wait, draw, release; the wait keeps us from drawing into an image the compositor
  // still reads.
  Eye& eye = eyes_[static_cast<size_t>(index)];
  const XrView& view = views_[static_cast<size_t>(index)];
  uint32_t color = 0, depth = 0;
  const XrSwapchainImageWaitInfo wait{XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO, nullptr, XR_INFINITE_DURATION};
  check(xrAcquireSwapchainImage(eye.color, nullptr, &color), "xrAcquireSwapchainImage");
  check(xrWaitSwapchainImage(eye.color, &wait), "xrWaitSwapchainImage");
  eye.drawn = eye.framebuffers[std::min<size_t>(color, eye.framebuffers.size() - 1)];
  glBindFramebuffer(GL_FRAMEBUFFER, eye.drawn);
  // The depth image index need not equal the colour one, so the depth texture is attached to the
  // chosen framebuffer on every frame.
  if (eye.depth) {
    check(xrAcquireSwapchainImage(eye.depth, nullptr, &depth), "xrAcquireSwapchainImage");
    check(xrWaitSwapchainImage(eye.depth, &wait), "xrWaitSwapchainImage");
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D,
                           eye.depthImages[std::min<size_t>(depth, eye.depthImages.size() - 1)], 0);
  }

  // The eye in the world: its pose in the tracking space, which the camera's parent (the rig)
  // places in the scene.
  GameObject* camera = world.mainCamera();
  const Camera* lens = camera ? camera->get<Camera>() : nullptr;
  // The clip distances also go into the depth layer below, where the runtime uses them to turn
  // stored depth into distance; both uses must agree.
  const float nearClip = lens ? lens->nearClip : 0.1f, farClip = lens ? lens->farClip : 1000;
  Vec3 position = toGame(view.pose.position);
  Quat rotation = toGame(view.pose.orientation);
  // The camera's own local pose is not used, only its parent's. An eye at (0.03, 1.6, 0) under an
  // unturned, unscaled rig at (10, 0, 5) ends at (10.03, 1.6, 5); without a parent the tracking
  // pose is the world pose.
  if (const Transform* rig = camera ? camera->transform().parent() : nullptr) {
    position = rig->transformPoint(position);
    rotation = rig->rotation() * rotation;
  }
  EyeView eyeView;
  eyeView.eye = position;
  // The matrix inside places the eye in the world; its inverse brings the world before the eye.
  eyeView.view = glm::inverse(glm::translate(glm::mat4(1), position) * glm::mat4_cast(rotation));
  // The eye's own, asymmetric field of view; mirroring z leaves left, right, up and down as they are.
  eyeView.projection = glm::frustumLH_NO(
      nearClip * std::tan(view.fov.angleLeft), nearClip * std::tan(view.fov.angleRight),
      nearClip * std::tan(view.fov.angleDown), nearClip * std::tan(view.fov.angleUp), nearClip, farClip);
  renderer_->drawView(eyeView, eye.width, eye.height);

  const XrSwapchainImageReleaseInfo release{XR_TYPE_SWAPCHAIN_IMAGE_RELEASE_INFO};
  // Images must be released before xrEndFrame can use them in a layer.
  check(xrReleaseSwapchainImage(eye.color, &release), "xrReleaseSwapchainImage");
  if (eye.depth) check(xrReleaseSwapchainImage(eye.depth, &release), "xrReleaseSwapchainImage");

  const XrRect2Di rect{{0, 0}, {eye.width, eye.height}};
  // Kept in a member array and not in a local, because the projection view points at it until
  // xrEndFrame, after this method has returned.
  XrCompositionLayerDepthInfoKHR& depthInfo = depthInfos_[static_cast<size_t>(index)];
  depthInfo = {XR_TYPE_COMPOSITION_LAYER_DEPTH_INFO_KHR, nullptr, {eye.depth, rect, 0}, 0, 1, nearClip, farClip};
  // Pose and field of view go back just as xrLocateViews gave them, in OpenXR's axes and not the
  // game's, so the compositor can correct for head movement since.
  projectionViews_[static_cast<size_t>(index)] = {XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW,
                                                  eye.depth ? &depthInfo : nullptr,
                                                  view.pose,
                                                  view.fov,
                                                  {eye.color, rect, 0}};
}

// Draws and hands in one frame after a successful xrWaitFrame. Once begun, a frame must also be
// ended, even with nothing to show; it then carries no layer.
void OpenXrSession::submit(World& world, const XrFrameState& frame) {
  const XrFrameBeginInfo begin{XR_TYPE_FRAME_BEGIN_INFO};
  if (!check(xrBeginFrame(session_, &begin), "xrBeginFrame")) return;
  XrCompositionLayerProjection layer{XR_TYPE_COMPOSITION_LAYER_PROJECTION};
  const XrCompositionLayerBaseHeader* layers[] = {reinterpret_cast<const XrCompositionLayerBaseHeader*>(&layer)};
  uint32_t layerCount = 0;
  if (frame.shouldRender) {
    const XrViewLocateInfo locate{XR_TYPE_VIEW_LOCATE_INFO, nullptr, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO,
                                  frame.predictedDisplayTime, appSpace_};
    XrViewState state{XR_TYPE_VIEW_STATE};
    for (XrView& v : views_) v = {XR_TYPE_VIEW};
    uint32_t count = 0;
    // Without a valid orientation there is no direction to draw in, and the frame goes out empty.
    if (check(xrLocateViews(session_, &locate, &state, 2, &count, views_.data()), "xrLocateViews") && count == 2 &&
        (state.viewStateFlags & XR_VIEW_STATE_ORIENTATION_VALID_BIT) && session_) {
      // The world is read once for both eyes, with the left eye's shape; the height is at least 1
      // so the division holds.
      renderer_->read(world, static_cast<float>(eyes_[0].width) / static_cast<float>(std::max(eyes_[0].height, 1)));
      drawEye(world, 0);
      drawEye(world, 1);
      if (window_) window_->show(eyes_[0].drawn, eyes_[0].width, eyes_[0].height);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      layer.space = appSpace_;
      layer.viewCount = 2;
      layer.views = projectionViews_.data();
      layerCount = 1;
    }
  }
  if (!session_) return;  // lost while drawing
  const XrFrameEndInfo end{XR_TYPE_FRAME_END_INFO,           nullptr,    frame.predictedDisplayTime,
                           XR_ENVIRONMENT_BLEND_MODE_OPAQUE, layerCount, layers};
  check(xrEndFrame(session_, &end), "xrEndFrame");
}

// Plays until the world is asked to quit, by the player, a closed mirror window, a signal or the
// runtime. The session may come and go meanwhile; the world keeps being stepped.
void OpenXrSession::run(World& world, const std::function<void(World&, double)>& onFrame) {
  using Clock = std::chrono::steady_clock;
  // A stop asked for during an earlier run must not end this one at once.
  stopAsked = 0;
  auto* const interrupt = std::signal(SIGINT, askToStop);
  auto* const terminate = std::signal(SIGTERM, askToStop);
  Clock::time_point last = Clock::now();
  while (!world.quitRequested()) {
    if (stopAsked) {
      world.quit();
      break;
    }
    const Clock::time_point now = Clock::now();
    const float real = std::chrono::duration<float>(now - last).count();
    last = now;
    clock_ += real;
    // A mirror window also has to have its events handled while no headset session is running.
    if (window_ && !window_->pumpEvents()) world.quit();  // the mirror closed: the player's quit
    pumpEvents();
    advance(world);
    if (world.quitRequested()) break;
    // Both settings come after advance(), which may just have opened a new session that has
    // neither.
    applyFrameRate(world);
    applyFoveation();

    XrFrameState frame{XR_TYPE_FRAME_STATE};
    // xrWaitFrame blocks until the runtime wants the next frame and so sets the loop's pace. It
    // may be called only while the session runs, which the short circuit ensures.
    const bool paced = running_ && check(xrWaitFrame(session_, nullptr, &frame), "xrWaitFrame");
    float dt = real;
    if (paced) {
      displayTime_ = frame.predictedDisplayTime;
      // Steps follow the times pictures will be shown, not when the loop happened to wake: at 90
      // Hz two display times lie about 11,111,111 ns apart, giving 0.0111 s. The first frame has
      // no earlier time and uses the display period.
      dt =
          static_cast<float>(lastDisplayTime_ ? displayTime_ - lastDisplayTime_ : frame.predictedDisplayPeriod) * 1e-9f;
      lastDisplayTime_ = displayTime_;
    } else {
      // Nothing to show (the session not running, the runtime away): look again shortly.
      std::this_thread::sleep_for(std::chrono::duration<float>(kIdleWait));
    }
    // After a pause the difference can be long; the clamp keeps the game from leaping ahead and
    // never steps it backwards.
    world.step(std::clamp(dt, 0.0f, kLongestFrame));
    // Tested again because reading input or polling the headset can find the runtime lost and
    // close the session.
    if (paced && session_ && running_) submit(world, frame);
    // The seconds passed on run from the top of this pass, so they include the wait for the
    // runtime.
    if (onFrame) onFrame(world, std::chrono::duration<double>(Clock::now() - now).count());
  }
  // Our handlers stay in place while leaving, then the earlier ones return.
  leave();
  std::signal(SIGINT, interrupt);
  std::signal(SIGTERM, terminate);
}

// Ends a running session in the order OpenXR wants: ask to exit, wait for STOPPING, end the
// session, wait for EXITING. The loop in run() is over by now, so events are pumped here.
void OpenXrSession::leave() {
  if (!session_ || !running_ || state_ == XR_SESSION_STATE_EXITING) return;
  if (!check(xrRequestExitSession(session_), "xrRequestExitSession")) return;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(kExitWait));
  // A runtime lost on the way makes session_ null through check(), which ends the wait as well.
  while (session_ && state_ != XR_SESSION_STATE_EXITING) {
    if (state_ == XR_SESSION_STATE_STOPPING && running_) {
      running_ = false;
      check(xrEndSession(session_), "xrEndSession");
      continue;
    }
    // The wait is bounded by kExitWait, so a runtime that does not answer cannot hold up the quit;
    // the destructor still releases the handles.
    if (Clock::now() >= deadline) {
      log_.warning("Headset: the OpenXR runtime did not end the session in time; leaving it");
      return;
    }
    std::this_thread::sleep_for(std::chrono::duration<float>(kIdleWait));
    pumpEvents();
  }
}

}  // namespace tf
