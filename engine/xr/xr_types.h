#pragma once
namespace tf {
// Registers the headset's component (TrackedRig) for scene data, the script actions that drive
// a scripted headset and the application's pause, and the watchable device settings:
//   "headPose", "leftHandPose", "rightHandPose": {"position": [x, y, z], "rotation": [x, y, z]}
//       (Euler degrees, in the rig's tracking space; either may be left out and keeps its value)
//   "headset": "mounted", "unmounted", "focusAcquired", "focusLost", or a list of them
//   "appPause": true (the application is paused) or false (it resumes)
//   watch: "app.targetFrameRate", "xr.foveationLevel" (0 off .. 4 high-top), "xr.foveationDynamic"
void registerXrTypes();
}  // namespace tf
