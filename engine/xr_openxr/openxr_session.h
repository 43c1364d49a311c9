#pragma once
// Play in a headset through OpenXR (the system's loader and whatever runtime it finds):
//
//   OpenXrSession headset(world.log());                 // throws when there is no runtime or headset
//   world.addSystem(std::make_unique<InputState>(headset.inputBackend()));
//   world.addSystem(std::make_unique<Headset>(headset.headsetBackend()));
//   ... the other systems, open the first scene ...
//   headset.run(world);                                  // until the world or the runtime quits
//   world.notifyQuit();
//
// The picture is drawn by the game's OpenGL renderer in an offscreen EGL context handed to the
// runtime (XR_MNDX_egl_enable), or where the runtime cannot take one, in the GLX context of a
// desktop window that mirrors the left eye (Xlib binding); once per eye from the eye's own pose
// and field of view, into the runtime's swapchains (sRGB where offered; depth too where
// XR_KHR_composition_layer_depth is), and submitted as one projection layer.
//
// The frame: xrWaitFrame paces it and the time between predicted display times is the frame's
// real time. xrPollEvent is drained at the top of the loop and again in step 1 of the world's
// frame; the session's state machine runs between frames: ready → begin, stopping → end, loss
// pending → end and try again later, exiting → the world quits as if the player had quit. A lost
// instance is let go and looked for again every `retrySeconds`.
//
// Headset events: put on and taken off come from XR_EXT_user_presence where the system has it,
// else the focused state stands for it; focus acquired and lost follow the focused state.
// Poses are located at the predicted display time in the stage space, or in the local space
// lifted by kStandingEyeHeight where there is no stage. A change of that space the runtime
// announces (its recentre) is handed to the tracked rigs in the frame whose display time reaches
// the change's time, the same frame whose poses are in the moved space, so the rig moves with the
// space and nothing in the scene jumps. An untracked controller keeps its last pose.
//
// The game's own quit (its menu, the mirror window, Ctrl-C) asks the runtime to end the session
// (xrRequestExitSession) and ends it when the runtime says stopping, then lets go once the runtime
// says exiting, or after kExitWait where the runtime says nothing.
//
// Foveation goes to XR_FB_foveation (with its level configuration) where offered, and the
// world's target frame rate picks the nearest rate XR_FB_display_refresh_rate offers.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input_backend.h"
#include "engine/render_gl/gl_renderer.h"
#include "engine/render_gl/offscreen_context.h"
#include "engine/xr/headset_backend.h"
#include "engine/xr_openxr/mirror_window.h"
#include "engine/xr_openxr/openxr_bindings.h"
#include "engine/xr_openxr/openxr_headers.h"

namespace tf {

class World;

struct OpenXrOptions {
  float retrySeconds = 2;  // s of real time between attempts to reach a runtime that was lost
};

class OpenXrSession {
 public:
  static constexpr float kStandingEyeHeight = 1.6f;  // m above the floor, where there is no stage
  static constexpr float kLongestFrame = 0.1f;       // s: a stalled frame is not a leap in the game
  static constexpr float kIdleWait = 0.01f;          // s between looks at a runtime that shows nothing
  static constexpr float kExitWait = 1.0f;           // s the game's quit waits for the runtime to end the session

  // Opens the instance "Tidefire", the head-mounted system and a session on a context of its
  // own; throws std::runtime_error with one line saying what is missing.
  explicit OpenXrSession(Log& log, OpenXrOptions options = {});
  ~OpenXrSession();
  OpenXrSession(const OpenXrSession&) = delete;
  OpenXrSession& operator=(const OpenXrSession&) = delete;

  // Whether the loader finds a runtime with a head-mounted display (opens nothing that stays).
  static bool headsetAvailable();

  std::unique_ptr<InputBackend> inputBackend();      // the session must outlive it
  std::unique_ptr<HeadsetBackend> headsetBackend();  // the same

  // Frames until the world quits (the game, the runtime's exit, or SIGINT / SIGTERM, which the
  // loop takes as the player's quit while it runs); `onFrame` hears of each,
  // with its cost in seconds of wall time from waiting for the frame to submitting it.
  void run(World& world, const std::function<void(World&, double)>& onFrame = {});

  // What the backends call in step 1.
  void readInput(RawInput& now);
  void pulse(Hand hand, float amplitude, float seconds);
  void pollHeadset(HeadsetFrame& frame);
  void setFoveation(FoveationLevel level, bool dynamic);

 private:
  struct Eye {
    XrSwapchain color = XR_NULL_HANDLE, depth = XR_NULL_HANDLE;
    std::vector<GLuint> colorImages, depthImages;
    std::vector<GLuint> framebuffers;  // one per colour image
    GLuint depthBuffer = 0;            // our own, where the runtime takes no depth
    GLuint drawn = 0;                  // the framebuffer of the last picture
    int width = 0, height = 0;
  };

  void makeCurrent();
  bool openInstance(std::string& error);
  bool openSession(std::string& error);
  void makeActions();
  void makeSwapchains();
  void closeSession();
  void closeInstance();
  // False (and the instance let go) when `result` says the instance is lost.
  bool check(XrResult result, const char* what);

  void pumpEvents();
  void sessionState(XrSessionState state);
  void setFocused(bool focused);
  void setMounted(bool mounted);
  void advance(World& world);
  void leave();
  void spaceChanged(const XrEventDataReferenceSpaceChangePending& change);
  void applyFrameRate(World& world);
  void applyFoveation();
  void submit(World& world, const XrFrameState& frame);
  void drawEye(World& world, int eye);
  TrackedPose locate(XrSpace space, const TrackedPose& before) const;

  Log& log_;
  OpenXrOptions options_;
  // Made once the runtime is found; the renderer and the swapchain images live in the context.
  std::unique_ptr<OffscreenContext> context_;  // EGL, where the runtime takes it
  std::unique_ptr<MirrorWindow> window_;       // else GLX in a desktop window
  std::unique_ptr<GlRenderer> renderer_;

  XrInstance instance_ = XR_NULL_HANDLE;
  XrSystemId system_ = XR_NULL_SYSTEM_ID;
  XrSession session_ = XR_NULL_HANDLE;
  std::string runtimeName_;
  struct {
    bool egl = false, depth = false, userPresence = false, foveation = false, refreshRate = false;
  } offered_;
  PFN_xrCreateFoveationProfileFB createFoveationProfile_ = nullptr;
  PFN_xrDestroyFoveationProfileFB destroyFoveationProfile_ = nullptr;
  PFN_xrUpdateSwapchainFB updateSwapchain_ = nullptr;
  PFN_xrEnumerateDisplayRefreshRatesFB enumerateRefreshRates_ = nullptr;
  PFN_xrRequestDisplayRefreshRateFB requestRefreshRate_ = nullptr;

  XrSpace appSpace_ = XR_NULL_HANDLE, viewSpace_ = XR_NULL_HANDLE;
  XrReferenceSpaceType appSpaceType_ = XR_REFERENCE_SPACE_TYPE_STAGE;
  XrPosef appSpaceOffset_{{0, 0, 0, 1}, {0, 0, 0}};  // the game's space in the reference space
  // A recentre announced and not yet reached: from `at` on, poses are in the moved space.
  struct SpaceChange {
    XrTime at;
    SpaceMove move;
  };
  std::optional<SpaceChange> spaceChange_;
  XrActionSet actionSet_ = XR_NULL_HANDLE;
  std::array<XrAction, kGameActionCount> actions_{};
  std::array<XrPath, 2> handPaths_{};
  std::array<XrSpace, 2> aimSpaces_{};
  std::array<Eye, 2> eyes_;
  int64_t colorFormat_ = 0, depthFormat_ = 0;

  XrSessionState state_ = XR_SESSION_STATE_UNKNOWN;
  bool running_ = false;
  bool focused_ = false;
  bool mounted_ = true;  // the game starts as if the headset were on
  double retryAt_ = 0;   // s on the loop's clock
  double clock_ = 0;     // s of real time the loop has run
  XrTime displayTime_ = 0, lastDisplayTime_ = 0;
  std::vector<HeadsetEvent> pending_;
  TrackedPose head_, hands_[2];

  FoveationLevel foveationLevel_ = FoveationLevel::Off;
  bool dynamicFoveation_ = false;
  bool foveationDirty_ = false;
  bool foveationMissingTold_ = false;
  int frameRateApplied_ = -1;

  std::array<XrView, 2> views_{};
  std::array<XrCompositionLayerProjectionView, 2> projectionViews_{};
  std::array<XrCompositionLayerDepthInfoKHR, 2> depthInfos_{};
};

}  // namespace tf
