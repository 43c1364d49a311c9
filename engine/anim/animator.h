#pragma once
// The animation controller of a scene object: layers of named states, each state playing one clip
// at its own speed, and transitions between them taken on named triggers.
//
// - setTrigger(name) is taken in the next animation step (step 6): on each layer, the first
//   transition listed for the current state or for any state with that trigger moves the layer
//   to its target state, from the target's beginning, cross-fading over the transition's fade.
//   Triggers that no transition takes are dropped at the end of that step.
// - restartState(name) moves the first layer that has a state of that name to it, from its
//   beginning, at once; a name no layer has is a scene error.
// - A state's time advances by frame time (real time with unscaledTime) × its speed. A "loop"
//   clip starts over at its end; any other clip holds its last pose, and the state stays current.
// - Layers write their poses in order, so a later layer overrides the channels it animates.
// - A controller that becomes active starts again from its layers' default states.
// Triggers and restarts reach the run's events ("animator-trigger", "animator-restart").
//
// Scene data gives the layers:
//   {"name": "Base", "default": "Normal",
//    "states": [{"name": "Normal", "clip": "ButtonNormal", "speed": 1}, {"name": "Pressed", "clip": "ButtonPressed"}],
//    "transitions": [{"trigger": "Pressed", "to": "Pressed", "fade": 0.1}, {"from": "Pressed", "trigger": "Normal",
//    "to": "Normal"}]}
// "default" (the first state when left out) is where the layer starts; a transition without
// "from" leaves any state; "fade" is in seconds (0 when left out); a state's clip may be left out.
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/component.h"

namespace tf {

class PoseMix;
class Registry;

struct AnimatorState {
  std::string name;
  AnimationClipRef clip;
  float speed = 1;
};

struct AnimatorTransition {
  int from = -1;  // state index; -1 any state
  std::string trigger;
  int to = 0;
  float fade = 0;  // s
};

struct AnimatorLayer {
  std::string name;
  int defaultState = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
};

template <>
struct FieldCodec<AnimatorLayer> {
  static std::string kind() { return "animator layer {name, default, states, transitions}"; }
  static bool read(const Json& v, const Resolver& r, AnimatorLayer& out, std::string& err);
  static Json write(const AnimatorLayer& layer);
};

class Animator : public Component {
 public:
  std::vector<AnimatorLayer> layers;
  // Advances by real time rather than game time, so it moves while the game is paused or frozen:
  // the looks of the pause and game-over panel's buttons.
  bool unscaledTime = false;

  void setTrigger(const std::string& trigger);
  void restartState(const std::string& state);

  const std::string& currentState(int layer = 0) const;  // a layer that does not exist is a scene error
  float stateTime(int layer = 0) const;                  // s into the current state's clip

  // The animation system's step: triggers are taken, times advance by `dt` s of game time and each
  // layer's pose goes into its own mix (`mixes` has one per layer).
  void advance(float dt, std::vector<PoseMix>& mixes);

  void onEnabled() override;
  void onDisabled() override;

 private:
  struct Playhead {
    int state = 0;
    float time = 0;
    int fadingOut = -1;  // the state being left during a cross-fade, or -1
    float fadingOutTime = 0;
    float fade = 0;   // s, length of the cross-fade
    float faded = 0;  // s of it gone
  };
  void prepare() const;
  const Playhead& playhead(int layer) const;

  mutable std::vector<Playhead> playheads_;    // one per layer, made at first use
  mutable std::vector<std::string> triggers_;  // every trigger name a transition takes
  mutable std::vector<char> pending_;          // set triggers, by index into triggers_
  mutable bool prepared_ = false;
};

// Registers Animator for scene data: names, configured fields, operations.
void describeAnimator(Registry& types);

}  // namespace tf
