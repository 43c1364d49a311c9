/*
 * Reads animation clips from JSON and samples their channels at a given time. loadAnimationClip
 * reads the file and hands the document to parseAnimationClip, which checks it and fills the
 * channels; the At methods then find the keys around a time and blend them. Sampling depends on
 * what parsing enforces: keys in time order and at least one key in a channel that is present.
 * Errors found while parsing travel as ClipError and come out as a result without a clip, with the
 * place and a message.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/data_error.h"

namespace tf {

namespace {

// The value at `time`: `mix(i, f)` blends keys[i] and keys[i + 1] at f from 0 to 1.
template <class V, class Mix>
V sample(const std::vector<Keyframe<V>>& keys, float time, Mix mix) {
  // Finds the first key later than time; the binary search needs keys sorted by time. With keys at
  // 0, 1 and 3 and time 1.5, next is the key at 3, so the blend gets i = 1 and f = 0.5 / 2 = 0.25.
  auto next =
      std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe<V>& k) { return t < k.time; });
  // Outside the keys the nearest end value holds. The channel must not be empty, because front()
  // and back() need a key.
  if (next == keys.begin()) return keys.front().value;
  if (next == keys.end()) return keys.back().value;
  const Keyframe<V>& prev = *(next - 1);
  const float span = next->time - prev.time;
  return mix(static_cast<size_t>(next - keys.begin()) - 1, span > 0 ? (time - prev.time) / span : 1.0f);
}

Vec3 lerp(Vec3 a, Vec3 b, float f) { return a + (b - a) * f; }

// Clip files hold no references; the codecs' resolver is never asked.
class NoReferences : public Resolver {
 public:
  bool object(std::string_view, GameObject*&) const override { return false; }
  bool component(std::string_view, std::string_view, int, Component*&) const override { return false; }
  bool asset(std::type_index, std::string_view, const void*&) const override { return false; }
};

// Thrown by the reading helpers and caught in parseAnimationClip, so nested readers need no error
// returns. where is a path into the document, such as /position/2/time.
struct ClipError {
  std::string where;
  std::string what;
};

// Turns the codec's false return and error text into a ClipError that names the place.
template <class V>
V readValue(const Json& v, const std::string& where) {
  V out{};
  std::string err;
  if (!FieldCodec<V>::read(v, NoReferences{}, out, err)) throw ClipError{where, err};
  return out;
}

// Reads one channel and stops at the first bad key, so a returned list is complete, sorted and not
// empty.
template <class V>
std::vector<Keyframe<V>> readKeys(const Json& keys, const std::string& where, float length) {
  if (!keys.is_array()) throw ClipError{where, "expected a list of keys {\"time\": s, \"value\": ...}"};
  std::vector<Keyframe<V>> out;
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string at = where + "/" + std::to_string(i);
    const Json& k = keys[i];
    if (!k.is_object() || !k.contains("time") || !k.contains("value"))
      throw ClipError{at, "expected a key {\"time\": s, \"value\": ...}"};
    const float time = readValue<float>(k["time"], at + "/time");
    // Both ends are allowed: in a 2 s clip, keys at 0 and 2 pass and one at 2.1 fails.
    if (time < 0 || time > length) throw ClipError{at + "/time", "a key must lie within the clip, 0 to its length"};
    // Equal times pass and make a jump, since sample uses the later of the two from that time on.
    // Going back in time would break its binary search.
    if (!out.empty() && time < out.back().time) throw ClipError{at + "/time", "keys must be in time order"};
    // Rotations are written as three Euler angles in degrees and stored as quaternions.
    if constexpr (std::is_same_v<V, Quat>)
      out.push_back({time, quatFromEulerDegrees(readValue<Vec3>(k["value"], at + "/value"))});
    else
      out.push_back({time, readValue<V>(k["value"], at + "/value")});
  }
  if (out.empty()) throw ClipError{where, "a channel needs at least one key"};
  return out;
}

}  // namespace

// glm::slerp's steps, split where they stop depending on the fraction.
RotationTurn RotationTurn::between(const Quat& from, const Quat& to) {
  RotationTurn turn;
  turn.to = to;
  float cosAngle = glm::dot(from, to);
  // A quaternion and its negative are the same rotation. A dot product of -0.6 becomes 0.6, which
  // shortens the arc from about 2.21 to 0.93 radians.
  if (cosAngle < 0) {  // the other way round is the shorter one
    turn.to = -to;
    cosAngle = -cosAngle;
  }
  // at() divides by sinAngle, so nearly equal rotations take the linear blend instead.
  turn.straight = cosAngle > 1 - glm::epsilon<float>();  // sinAngle would be about 0
  if (!turn.straight) {
    turn.angle = std::acos(cosAngle);
    turn.sinAngle = std::sin(turn.angle);
  }
  return turn;
}

// from must be the rotation that between() was given, because the turn keeps only the far end,
// perhaps negated. In the curved case, f = 0 gives from and f = 1 gives to.
Quat RotationTurn::at(const Quat& from, float f) const {
  if (straight)
    return Quat(glm::mix(from.w, to.w, f), glm::mix(from.x, to.x, f), glm::mix(from.y, to.y, f),
                glm::mix(from.z, to.z, f));
  return (std::sin((1 - f) * angle) * from + std::sin(f * angle) * to) / sinAngle;
}

Vec3 AnimationClip::positionAt(float time) const {
  return sample(position, time, [&](size_t i, float f) { return lerp(position[i].value, position[i + 1].value, f); });
}
Vec3 AnimationClip::scaleAt(float time) const {
  return sample(scale, time, [&](size_t i, float f) { return lerp(scale[i].value, scale[i + 1].value, f); });
}
Quat AnimationClip::rotationAt(float time) const {
  // Three keys need two turns. Only the counts are compared, so code that changes a key's value
  // must also rebuild or clear rotationTurns, or the old turns stay in use.
  if (rotationTurns.size() + 1 != rotation.size())  // keys set by hand, without their turns
    return sample(rotation, time,
                  [&](size_t i, float f) { return glm::slerp(rotation[i].value, rotation[i + 1].value, f); });
  return sample(rotation, time, [&](size_t i, float f) { return rotationTurns[i].at(rotation[i].value, f); });
}
Color AnimationClip::colorAt(float time) const {
  return sample(color, time, [&](size_t i, float f) {
    const Color a = color[i].value, b = color[i + 1].value;
    // Alpha is blended like the colour channels, and nothing is clamped.
    return Color{a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
  });
}

// The name comes from the caller; a "name" entry in the document is refused as unknown.
AnimationClipLoad parseAnimationClip(const Json& doc, std::string name) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = std::move(name);
  try {
    if (!doc.is_object()) throw ClipError{"", "expected an animation clip {\"length\": s, ...}"};
    // Unknown entries fail instead of being skipped, so a misspelt channel is reported rather than
    // silently missing from the clip.
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key() != "length" && it.key() != "wrap" && it.key() != "position" && it.key() != "rotation" &&
          it.key() != "scale" && it.key() != "color")
        throw ClipError{"/" + it.key(), "unknown entry (expected length, wrap, position, rotation, scale, color)"};
    if (!doc.contains("length")) throw ClipError{"/length", "the clip needs a length in seconds"};
    // Read before the channels, because their key times are checked against it.
    clip->length = readValue<float>(doc["length"], "/length");
    if (clip->length < 0) throw ClipError{"/length", "expected a length of 0 s or more"};
    if (doc.contains("wrap")) clip->wrap = readValue<WrapMode>(doc["wrap"], "/wrap");
    if (doc.contains("position")) clip->position = readKeys<Vec3>(doc["position"], "/position", clip->length);
    if (doc.contains("rotation")) {
      clip->rotation = readKeys<Quat>(doc["rotation"], "/rotation", clip->length);
      // One turn for each pair of neighbouring keys. A single key makes none, and sample then
      // returns its value without blending.
      for (size_t i = 0; i + 1 < clip->rotation.size(); ++i)
        clip->rotationTurns.push_back(RotationTurn::between(clip->rotation[i].value, clip->rotation[i + 1].value));
    }
    if (doc.contains("scale")) clip->scale = readKeys<Vec3>(doc["scale"], "/scale", clip->length);
    if (doc.contains("color")) {
      const Json& c = doc["color"];
      // The order of the tests matters: get_ref is reached only once property is known to be a
      // string.
      if (!c.is_object() || !c.contains("property") || !c["property"].is_string() ||
          c["property"].get_ref<const std::string&>().empty() || !c.contains("keys"))
        throw ClipError{"/color", "expected {\"property\": \"_Color\", \"keys\": [...]}"};
      clip->colorProperty = c["property"].get<std::string>();
      clip->color = readKeys<Color>(c["keys"], "/color/keys", clip->length);
    }
  } catch (const ClipError& e) {
    // The partly filled clip is released here, so a caller gets a whole clip or none.
    return {nullptr, e.where, e.what};
  }
  return {std::move(clip), {}, {}};
}

AnimationClipLoad loadAnimationClip(const std::string& path, std::string name) {
  // Opened only to give a file that cannot be opened its own message; readJsonFile gets the path,
  // not this handle.
  if (std::FILE* file = std::fopen(path.c_str(), "r"))
    std::fclose(file);
  else
    return {nullptr, "", "cannot open the animation clip"};
  try {
    return parseAnimationClip(readJsonFile(path), std::move(name));
  } catch (const DataError& e) {
    // Reading errors take the same form as parsing errors, so callers handle one kind of result.
    return {nullptr, e.place(), e.detail()};
  }
}

}  // namespace tf
