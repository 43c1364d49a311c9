#pragma once
// An animation clip of the content: keyframes for an object's local position, rotation and
// scale, and optionally for one named colour property of its material, over a length in seconds.
// Values between keys are interpolated linearly (rotations along the shorter arc); before the
// first key and after the last the nearest key holds. Clips are named assets ("animation clip"
// in scene data), named after their file without the extension:
//
//   {"length": 1.5, "wrap": "loop",
//    "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 1.5, "value": [0, 2, 0]}],
//    "rotation": [{"time": 0, "value": [0, 0, 0]}, {"time": 1.5, "value": [0, 90, 0]}],
//    "scale":    [{"time": 0, "value": [1, 1, 1]}],
//    "color": {"property": "_Color", "keys": [{"time": 0, "value": [1, 1, 1, 1]}]}}
//
// Rotations are Euler degrees; a turn of half a circle or more needs a key in between.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/enum_field.h"
#include "engine/core/math.h"
#include "engine/core/type_registry.h"

namespace tf {

// What a clip does at its end: stop (and rewind), start over, or hold its last pose.
enum class WrapMode { Once, Loop, Hold };
template <>
struct EnumNames<WrapMode> {
  static constexpr const char* names[] = {"once", "loop", "hold"};
};

template <class V>
struct Keyframe {
  float time = 0;  // s from the clip's start
  V value{};
};

// The turn from one rotation key to the next: the part of a spherical interpolation that
// depends on the two keys alone, worked out once when the clip loads.
struct RotationTurn {
  Quat to{1, 0, 0, 0};    // the next key, on the same side of the sphere as the first
  bool straight = false;  // the keys are so close that the turn is a straight mix
  float angle = 0;        // rad between the keys
  float sinAngle = 0;

  static RotationTurn between(const Quat& from, const Quat& to);
  // The same value as glm::slerp(from, to, f) for the keys the turn was made from.
  Quat at(const Quat& from, float f) const;
};

struct AnimationClip {
  std::string name;
  float length = 0;  // s
  WrapMode wrap = WrapMode::Once;
  std::vector<Keyframe<Vec3>> position;     // local position
  std::vector<Keyframe<Quat>> rotation;     // local rotation
  std::vector<RotationTurn> rotationTurns;  // rotation[i] to rotation[i + 1], made with the keys
  std::vector<Keyframe<Vec3>> scale;        // local scale
  std::string colorProperty;                // "" when the clip has no colour keys
  std::vector<Keyframe<Color>> color;

  // The value at `time` s; only meaningful for a channel that has keys.
  Vec3 positionAt(float time) const;
  Quat rotationAt(float time) const;
  Vec3 scaleAt(float time) const;
  Color colorAt(float time) const;
};

template <>
inline std::string assetKindName<AnimationClip>() {
  return "animation clip";
}
using AnimationClipRef = AssetRef<AnimationClip>;

struct AnimationClipLoad {
  std::shared_ptr<AnimationClip> clip;  // null when the file was refused
  std::string place;                    // then: where in the file, as a JSON pointer ("" for all of it)
  std::string error;                    // and what is wrong there (the caller names the file)
};

AnimationClipLoad loadAnimationClip(const std::string& path, std::string name);
// The same from a clip file's parsed text.
AnimationClipLoad parseAnimationClip(const Json& doc, std::string name);

}  // namespace tf
