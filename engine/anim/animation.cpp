/*
 * Plays clips by moving a time and a weight in one state per clip and adding the weighted clips to
 * a PoseMix. play and crossFade only set up the states and wake the player; advance then moves
 * them frame by frame and reports whether anything still plays. The states are built from the clip
 * fields at first use, and enabling or disabling the component attaches it to the animation system
 * or detaches it.
 */
#include "engine/anim/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_system.h"
#include "engine/anim/pose_mix.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace tf {

void Animation::prepare() { states_.reserve(clips.size() + 1); }

// Const, with mutable members, so that queries such as isPlaying can trigger the build. Nothing
// here clears built_, so clips added after the first use get no state.
void Animation::buildStates() const {
  if (built_) return;
  built_ = true;
  auto addState = [this](const AnimationClipRef& ref) {
    if (!ref) return;
    // The same clip may stand in clip and again in clips; comparing addresses keeps it to one
    // state.
    for (const AnimationState& s : states_)
      if (s.clip_ == ref.get()) return;
    AnimationState& s = states_.emplace_back();
    s.clip_ = ref.get();
  };
  // Room for clips plus clip itself. The vector does not grow after this build, so references
  // handed out by state() stay valid.
  states_.reserve(clips.size() + 1);
  addState(clip);
  for (const AnimationClipRef& ref : clips) addState(ref);
}

const std::vector<AnimationState>& Animation::states() const {
  buildStates();
  return states_;
}

AnimationState* Animation::find(std::string_view name) const {
  buildStates();
  // If two different clips share a name, the first one wins, and clip comes before the entries of
  // clips.
  for (AnimationState& s : states_)
    if (s.name() == name) return &s;
  return nullptr;
}

const AnimationState* Animation::findState(std::string_view name) const { return find(name); }

AnimationState& Animation::state(std::string_view name) {
  if (AnimationState* s = find(name)) return *s;
  throw SceneError("the Animation of " + object().path() + " has no clip named " + std::string(name));
}

bool Animation::isPlaying(std::string_view name) const {
  const AnimationState* s = find(name);
  return s && s->playing_;
}

bool Animation::playsAnything() const {
  // Does not build the states: while they are unbuilt, nothing can be playing.
  return std::any_of(states_.begin(), states_.end(), [](const AnimationState& s) { return s.playing_; });
}

void Animation::wake() {
  if (AnimationSystem* system = world().system<AnimationSystem>()) system->wake(*this);
}

void Animation::setSpeedOfEveryState(float speed) {
  buildStates();
  for (AnimationState& s : states_) s.speed = speed;
}

// speed is left alone, so a factor set earlier still applies when the clip starts again.
void Animation::stopState(AnimationState& s) const {
  s.playing_ = false;
  s.time = 0;
  s.weight_ = 0;
  s.fadeRate_ = 0;
}

// A negative fadeLength means that there is no fade to report, and the field is left out.
void Animation::tell(const char* event, const AnimationState& s, float fadeLength) const {
  const Events& events = world().events();
  if (!events.on()) return;
  Json fields{{"object", object().path()}, {"clip", s.name()}};
  if (fadeLength >= 0) fields["fade"] = FieldCodec<float>::write(fadeLength);
  events.emit(world().time().frame, event, fields);
}

void Animation::play(const std::string& name) {
  // Looked up first, so an unknown name throws before any clip is stopped.
  AnimationState& target = state(name);
  for (AnimationState& s : states_)
    if (&s != &target) stopState(s);
  // A clip that is already playing, even one halfway through fading out, jumps to full weight but
  // keeps its time and sends no event.
  const bool starting = !target.playing_;
  target.playing_ = true;
  target.weight_ = 1;
  target.fadeTarget_ = 1;
  target.fadeRate_ = 0;
  if (starting) {
    target.time = 0;
    wake();
    tell("animation-play", target, -1);
  }
}

void Animation::crossFade(const std::string& name, float fadeLength) {
  AnimationState& target = state(name);
  // A fade without length becomes a plain play, which also keeps the division by fadeLength below
  // away from zero.
  if (fadeLength <= 0) {
    play(name);
    tell("animation-crossfade", target, 0);
    return;
  }
  // A clip caught while fading out skips this and fades back in from its present time and weight.
  if (!target.playing_) {
    target.playing_ = true;
    target.time = 0;
    target.weight_ = 0;
    wake();
  }
  // Every weight reaches its target at the same moment, fadeLength from now.
  for (AnimationState& s : states_) {
    if (!s.playing_) continue;
    s.fadeTarget_ = &s == &target ? 1.0f : 0.0f;
    // With fadeLength 0.5, a clip going from 0 to 1 gets rate 2 and one going from 0.4 to 0 gets
    // 0.8; both arrive after 0.5 s.
    s.fadeRate_ = std::abs(s.fadeTarget_ - s.weight_) / fadeLength;
  }
  tell("animation-crossfade", target, fadeLength);
}

bool Animation::advance(float dt, PoseMix& mix) {
  bool playing = false;
  for (AnimationState& s : states_) {
    if (!s.playing_) continue;
    if (s.fadeRate_ > 0) {
      const float step = s.fadeRate_ * dt;
      // Lands exactly on the target instead of passing it: at weight 0.95 with a step of 0.1 the
      // weight becomes 1, not 1.05.
      if (std::abs(s.fadeTarget_ - s.weight_) <= step) {
        s.weight_ = s.fadeTarget_;
        s.fadeRate_ = 0;
      } else {
        s.weight_ += s.fadeTarget_ > s.weight_ ? step : -step;
      }
      // A clip that has just faded out adds nothing to this frame's pose.
      if (s.weight_ <= 0 && s.fadeTarget_ <= 0) {
        stopState(s);
        continue;
      }
    }
    const float length = s.clip_->length;
    s.time += dt * s.speed;
    bool ended = false;
    switch (s.clip_->wrap) {
      // A negative speed can run a clip backwards, so passing 0 ends it as well.
      case WrapMode::Once: ended = s.time >= length || s.time < 0; break;
      case WrapMode::Loop:
        if (length > 0 && !(s.time >= 0 && s.time < length)) {  // fmod leaves a time within the clip as it is
          // For a 2 s clip, 4.5 becomes 0.5, while -0.5 stays negative in fmod and becomes 1.5 by
          // adding the length. The length check above avoids fmod by zero.
          s.time = std::fmod(s.time, length);
          if (s.time < 0) s.time += length;
        }
        break;
      case WrapMode::Hold: s.time = std::clamp(s.time, 0.0f, length); break;
    }
    // Added before stopState rewinds the time, so a once clip of 1 s that has reached 1.02 still
    // gives its pose at 1 s.
    mix.add(*s.clip_, std::clamp(s.time, 0.0f, length), s.weight_);
    if (ended)
      stopState(s);
    else
      playing = true;
  }
  return playing;
}

void Animation::onEnabled() {
  // Attached before play, so that the wake() inside play reaches the system after this player has
  // been attached.
  if (AnimationSystem* system = world().system<AnimationSystem>()) system->attach(*this);
  if (playAutomatically && clip) play(clip->name);
}

void Animation::onDisabled() {
  // The states are not stopped here, only the player is detached.
  if (AnimationSystem* system = world().system<AnimationSystem>()) system->detach(*this);
}

void describeAnimation(Registry& types) {
  types.type<Animation>("Animation")
      .TF_FIELD(clip)
      .TF_FIELD(clips)
      .TF_FIELD(playAutomatically)
      .TF_OP(play)
      .TF_OP(setSpeedOfEveryState)
      .watch("playing", [](const Animation& a) {
        std::vector<std::string> names;  // the clips playing now
        for (const AnimationClipRef& c : a.clips)
          if (c && a.isPlaying(c->name)) names.push_back(c->name);
        return names;
      });
}

}  // namespace tf
