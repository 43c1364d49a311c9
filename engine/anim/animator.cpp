/*
 * Reads and writes animator layers as JSON and runs them frame by frame. Loading turns state names
 * into indexes, so the stepping code works on indexes alone. At run time each layer has a playhead
 * holding its current state, its time and any cross-fade, while trigger flags are shared by all
 * layers. setTrigger only raises a flag; advance takes the transitions, moves the times and fills
 * the mixes, whereas restartState changes a playhead directly. All of them call prepare first,
 * which builds this run-time state from the layers.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/anim/animation_system.h"
#include "engine/anim/pose_mix.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace tf {

namespace {

// Iterates by key, so callers check that `v` is an object first.
bool onlyKeys(const Json& v, std::initializer_list<const char*> keys, std::string& err) {
  for (auto it = v.begin(); it != v.end(); ++it)
    if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; })) {
      err = "unknown entry \"" + it.key() + "\"";
      return false;
    }
  return true;
}

// Here and below, `return err = ..., false` is a comma expression: it stores the message, then
// returns false.
bool readName(const Json& v, const char* key, std::string& out, std::string& err) {
  auto it = v.find(key);
  if (it == v.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
    return err = std::string(key) + ": expected a name", false;
  out = it->get<std::string>();
  return true;
}

// Gives the first match, or -1 when there is none; the check for duplicate names relies on getting
// the first.
int stateIndex(const AnimatorLayer& layer, std::string_view name) {
  for (size_t i = 0; i < layer.states.size(); ++i)
    if (layer.states[i].name == name) return static_cast<int>(i);
  return -1;
}

bool readStateName(const Json& v, const char* key, const AnimatorLayer& layer, int& out, std::string& err) {
  std::string name;
  if (!readName(v, key, name, err)) return false;
  out = stateIndex(layer, name);
  if (out < 0) return err = std::string(key) + ": no state named " + name, false;
  return true;
}

// Errors from nested readers get their place put in front on the way up, as in "states[1]: speed:
// ...". An entry left out keeps the struct's default.
bool readState(const Json& v, const Resolver& r, AnimatorState& out, std::string& err) {
  if (!v.is_object()) return err = "expected a state {name, clip, speed}", false;
  if (!onlyKeys(v, {"name", "clip", "speed"}, err) || !readName(v, "name", out.name, err)) return false;
  if (v.contains("clip") && !FieldCodec<AnimationClipRef>::read(v["clip"], r, out.clip, err))
    return err = "clip: " + err, false;
  if (v.contains("speed") && !FieldCodec<float>::read(v["speed"], r, out.speed, err))
    return err = "speed: " + err, false;
  return true;
}

// The names are resolved against `layer`, so its states must be complete by now. Without "from"
// the index stays -1, which matches any state.
bool readTransition(const Json& v, const AnimatorLayer& layer, AnimatorTransition& out, std::string& err) {
  if (!v.is_object()) return err = "expected a transition {from, trigger, to, fade}", false;
  if (!onlyKeys(v, {"from", "trigger", "to", "fade"}, err) || !readName(v, "trigger", out.trigger, err) ||
      !readStateName(v, "to", layer, out.to, err))
    return false;
  if (v.contains("from") && !readStateName(v, "from", layer, out.from, err)) return false;
  if (v.contains("fade")) {
    if (!readJsonFloat(v["fade"], out.fade) || out.fade < 0)
      return err = "fade: expected a length of 0 s or more", false;
  }
  return true;
}

// Time of a state after `dt` s: a looping clip starts over, any other holds at its end.
float advanceState(const AnimatorState& state, float time, float dt) {
  // For a looping clip of 1.5 s, time 1.4 plus a step of 0.2 gives 1.6, which wraps to 0.1. At
  // speed -1, time 0.1 becomes -0.1; fmod keeps the sign, so the length is added to give 1.4.
  time += dt * state.speed;
  // Without a clip there is no end to stop at, so the time just grows, but never below 0.
  if (!state.clip) return std::max(time, 0.0f);
  const float length = state.clip->length;
  if (state.clip->wrap == WrapMode::Loop && length > 0) {
    time = std::fmod(time, length);
    return time < 0 ? time + length : time;
  }
  // Also takes a looping clip of length 0, for which fmod would give NaN. A state played backwards
  // stops at 0.
  return std::clamp(time, 0.0f, length);
}

}  // namespace

bool FieldCodec<AnimatorLayer>::read(const Json& v, const Resolver& r, AnimatorLayer& out, std::string& err) {
  if (!v.is_object()) return err = "expected an " + kind(), false;
  if (!onlyKeys(v, {"name", "default", "states", "transitions"}, err)) return false;
  // Filled apart from `out`, which stays untouched when anything is refused.
  AnimatorLayer layer;
  if (v.contains("name") && !readName(v, "name", layer.name, err)) return false;
  const auto states = v.find("states");
  if (states == v.end() || !states->is_array() || states->empty())
    return err = "states: expected a list of one state or more", false;
  for (size_t i = 0; i < states->size(); ++i) {
    AnimatorState& s = layer.states.emplace_back();
    if (!readState((*states)[i], r, s, err)) return err = "states[" + std::to_string(i) + "]: " + err, false;
    // The lookup gives the first state of that name: if state 2 repeats the name of state 0, it
    // returns 0 rather than 2, and the layer is refused.
    if (stateIndex(layer, s.name) != static_cast<int>(i))
      return err = "states[" + std::to_string(i) + "]: a second state named " + s.name, false;
  }
  // Comes after the states because the name is looked up among them.
  if (v.contains("default") && !readStateName(v, "default", layer, layer.defaultState, err)) return false;
  if (const auto transitions = v.find("transitions"); transitions != v.end()) {
    if (!transitions->is_array()) return err = "transitions: expected a list of transitions", false;
    for (size_t i = 0; i < transitions->size(); ++i)
      if (!readTransition((*transitions)[i], layer, layer.transitions.emplace_back(), err))
        return err = "transitions[" + std::to_string(i) + "]: " + err, false;
  }
  out = std::move(layer);
  return true;
}

// Turns indexes back into names and leaves "from" out for -1, so the result can be read again. The
// layer needs at least one state, as the default is always looked up.
Json FieldCodec<AnimatorLayer>::write(const AnimatorLayer& layer) {
  Json states = Json::array();
  for (const AnimatorState& s : layer.states)
    states.push_back({{"name", s.name},
                      {"clip", FieldCodec<AnimationClipRef>::write(s.clip)},
                      {"speed", FieldCodec<float>::write(s.speed)}});
  Json transitions = Json::array();
  for (const AnimatorTransition& t : layer.transitions) {
    Json j{{"trigger", t.trigger}, {"to", layer.states[t.to].name}, {"fade", FieldCodec<float>::write(t.fade)}};
    if (t.from >= 0) j["from"] = layer.states[t.from].name;
    transitions.push_back(std::move(j));
  }
  return {{"name", layer.name},
          {"default", layer.states[layer.defaultState].name},
          {"states", std::move(states)},
          {"transitions", std::move(transitions)}};
}

// Const, with mutable members, so that queries can trigger it too. It runs once until onEnabled
// clears the flag; the playheads and triggers are sized from the layers at that moment.
void Animator::prepare() const {
  if (prepared_) return;
  prepared_ = true;
  playheads_.assign(layers.size(), Playhead{});
  triggers_.clear();
  for (size_t l = 0; l < layers.size(); ++l) {
    playheads_[l].state = layers[l].defaultState;
    // Each name is listed once, so one flag serves every transition and layer that uses it.
    for (const AnimatorTransition& t : layers[l].transitions)
      if (std::find(triggers_.begin(), triggers_.end(), t.trigger) == triggers_.end()) triggers_.push_back(t.trigger);
  }
  pending_.assign(triggers_.size(), 0);
}

const Animator::Playhead& Animator::playhead(int layer) const {
  // Must come before the range check, which would otherwise see no playheads yet.
  prepare();
  if (layer < 0 || layer >= static_cast<int>(playheads_.size()))
    throw SceneError("the Animator of " + object().path() + " has no layer " + std::to_string(layer));
  return playheads_[layer];
}

const std::string& Animator::currentState(int layer) const { return layers[layer].states[playhead(layer).state].name; }

float Animator::stateTime(int layer) const { return playhead(layer).time; }

void Animator::setTrigger(const std::string& trigger) {
  prepare();
  const Events& events = world().events();
  if (events.on())
    events.emit(world().time().frame, "animator-trigger", {{"object", object().path()}, {"trigger", trigger}});
  // Setting a trigger twice before a step counts once. A name no transition uses raises no flag,
  // though the event is still emitted.
  for (size_t i = 0; i < triggers_.size(); ++i)
    if (triggers_[i] == trigger) pending_[i] = 1;
}

void Animator::restartState(const std::string& state) {
  prepare();
  for (size_t l = 0; l < layers.size(); ++l) {
    const int s = stateIndex(layers[l], state);
    if (s < 0) continue;
    // A fresh playhead also drops a running cross-fade. Pending triggers remain and can move the
    // layer on in the next step.
    playheads_[l] = Playhead{.state = s};
    const Events& events = world().events();
    if (events.on())
      events.emit(world().time().frame, "animator-restart",
                  {{"object", object().path()}, {"state", state}, {"layer", static_cast<int>(l)}});
    return;
  }
  throw SceneError("the Animator of " + object().path() + " has no state named " + state);
}

void Animator::advance(float dt, std::vector<PoseMix>& mixes) {
  prepare();
  // Without a raised flag the search through the transitions is skipped.
  if (std::find(pending_.begin(), pending_.end(), 1) != pending_.end()) {
    for (size_t l = 0; l < layers.size(); ++l) {
      Playhead& ph = playheads_[l];
      for (const AnimatorTransition& t : layers[l].transitions) {
        const size_t trigger = std::find(triggers_.begin(), triggers_.end(), t.trigger) - triggers_.begin();
        // Flags stay raised while the layers are walked, so one trigger can move several layers;
        // they are cleared afterwards. The break below limits each layer to one transition a step.
        if (!pending_[trigger] || (t.from >= 0 && t.from != ph.state)) continue;
        // The old state and time are saved before being overwritten. A transition during a
        // cross-fade replaces it: the state that was fading in now fades out, and the one before
        // it is dropped. With a fade of 0 nothing fades out, which also keeps the division by the
        // fade below away from 0.
        ph.fadingOut = t.fade > 0 ? ph.state : -1;
        ph.fadingOutTime = ph.time;
        ph.fade = t.fade;
        ph.faded = 0;
        ph.state = t.to;
        ph.time = 0;
        break;
      }
    }
    std::fill(pending_.begin(), pending_.end(), 0);
  }
  for (size_t l = 0; l < layers.size(); ++l) {
    Playhead& ph = playheads_[l];
    const AnimatorState& current = layers[l].states[ph.state];
    // A state entered in this same step already moves by `dt`, so its first pose is not at time 0
    // unless the step or its speed is 0.
    ph.time = advanceState(current, ph.time, dt);
    float weight = 1;
    if (ph.fadingOut >= 0) {
      // Fading runs on `dt` alone, not on a state's speed. With a fade of 0.1 and steps of 0.04
      // the new state weighs 0.4, then 0.8, and at 0.12 the fade is over and it weighs 1. The
      // state being left gets the rest and keeps playing meanwhile.
      ph.faded += dt;
      if (ph.faded >= ph.fade) {
        ph.fadingOut = -1;
      } else {
        weight = ph.faded / ph.fade;
        const AnimatorState& leaving = layers[l].states[ph.fadingOut];
        ph.fadingOutTime = advanceState(leaving, ph.fadingOutTime, dt);
        if (leaving.clip) mixes[l].add(*leaving.clip, ph.fadingOutTime, 1 - weight);
      }
    }
    if (current.clip) mixes[l].add(*current.clip, ph.time, weight);
  }
}

void Animator::onEnabled() {
  // Makes the next use rebuild the playheads at their default states, which also drops triggers
  // still pending.
  prepared_ = false;
  if (AnimationSystem* system = world().system<AnimationSystem>()) system->attach(*this);
}

void Animator::onDisabled() {
  if (AnimationSystem* system = world().system<AnimationSystem>()) system->detach(*this);
}

// The watched state is that of layer 0 alone, and is empty for a controller without layers, where
// currentState has nothing to name.
void describeAnimator(Registry& types) {
  types.type<Animator>("Animator")
      .TF_FIELD(layers)
      .TF_FIELD(unscaledTime)
      .TF_OP(setTrigger)
      .TF_OP(restartState)
      .watch("state", [](const Animator& a) { return a.layers.empty() ? std::string() : a.currentState(0); });
}

}  // namespace tf
