#pragma once
// The game played in a headset through OpenXR, from the menu until the player quits (or the
// runtime ends the session); see engine/xr_openxr/openxr_session.h for what the headset does.
// These live in tidefire-headset.so: the executable reaches them through headsetModule().
#include <functional>
#include <iosfwd>

#include "app/game.h"
#include "engine/xr_openxr/openxr_session.h"

namespace tf {

struct HeadsetPlay {
  OpenXrOptions xr;
  bool sound = true;   // false: silent, as headless (tests)
  int firstScene = 0;  // build index the game opens with: 0 the menu (tests and benchmarks may start in 1)
  // Told once the world is set up, before its first scene opens (tests listen in).
  std::function<void(World& world)> onStart;
  // Told after every frame with its cost in seconds of wall time (tests and benchmarks look in).
  std::function<void(World& world, double frameSeconds)> onFrame;
};

// `startError` says why it did not start: no runtime, no headset, no context to draw with.
GameSummary playInHeadset(const GameOptions& options, std::ostream& messages, const HeadsetPlay& play = {});

// Whether an OpenXR runtime with a headset is there to play in (a quick look, nothing opened).
bool headsetAvailable();

}  // namespace tf
