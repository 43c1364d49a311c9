#pragma once
// The animation player of a scene object: one state per clip, named after the clip, each with its
// own time and playback speed. All states share one layer.
//
// - play(name) starts the named clip from its beginning and stops every other clip; a request for
//   a clip that is already playing leaves it running where it is, without rewinding.
// - crossFade(name, fadeLength) fades the named clip in (from its beginning if it was not playing)
//   and every other playing clip out, linearly over fadeLength s of game time; a clip that has
//   faded out stops.
// - Each frame (step 6) a playing clip's time advances by frame time × its speed; the clips'
//   blended keys are then written into the object's local transform. At its end a "once" clip
//   stops and rewinds (its last pose stays), a "loop" clip starts over, a "hold" clip stays at
//   its end and counts as playing.
// Asking for the state of, playing or cross-fading a clip the player does not have is a scene
// error (isPlaying answers false). Starts and cross-fades reach the run's events
// ("animation-play", "animation-crossfade") with the object and the clip.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/component.h"

namespace tf {

class PoseMix;
class Registry;

class AnimationState {
 public:
  float time = 0;   // s into the clip
  float speed = 1;  // playback-speed factor, 1 normal

  const AnimationClip& clip() const { return *clip_; }
  const std::string& name() const { return clip_->name; }
  bool playing() const { return playing_; }
  float weight() const { return weight_; }  // 0..1, its share of the pose

 private:
  friend class Animation;
  const AnimationClip* clip_ = nullptr;
  bool playing_ = false;
  float weight_ = 0;
  float fadeTarget_ = 1;
  float fadeRate_ = 0;  // weight per second towards fadeTarget_
};

class Animation final : public Component {
 public:
  AnimationClipRef clip;                // played when the player becomes active, if playAutomatically
  std::vector<AnimationClipRef> clips;  // the player's states (clip is one of them in any case)
  bool playAutomatically = true;

  void play(const std::string& name);
  void crossFade(const std::string& name, float fadeLength = 0.3f);  // s
  bool isPlaying(std::string_view name) const;
  bool playsAnything() const;                    // some clip is playing
  AnimationState& state(std::string_view name);  // time and speed of a state, by clip name
  const AnimationState* findState(std::string_view name) const;
  void setSpeedOfEveryState(float speed);
  const std::vector<AnimationState>& states() const;

  // The animation system's step: clip times and fades advance by `dt` s of game time, and the
  // pose of the playing clips is added to `mix`. False when no clip plays any more.
  bool advance(float dt, PoseMix& mix);

  void prepare() override;  // room for the states, made at their first use
  void onEnabled() override;
  void onDisabled() override;

 private:
  void buildStates() const;
  AnimationState* find(std::string_view name) const;
  void stopState(AnimationState& s) const;
  void tell(const char* event, const AnimationState& s, float fadeLength) const;

  void wake();  // a clip started: the animation system walks this player again

  friend class AnimationSystem;
  mutable std::vector<AnimationState> states_;  // made from the clips at first use
  mutable bool built_ = false;
  uint64_t attachedAt_ = 0;  // the animation system's order of it while attached, else 0
};

// Registers Animation for scene data: names, configured fields, operations.
void describeAnimation(Registry& types);

}  // namespace tf
