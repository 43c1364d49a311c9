// Clip files: what the keys give between and beyond them, and the files that are refused.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/anim/animation_clip.h"

namespace tf {
namespace {

// Gives the tests a clip by value. A text that is refused throws with its place and message, so
// the test fails with the cause instead of using an empty result.
AnimationClip parse(const char* text) {
  AnimationClipLoad load = parseAnimationClip(Json::parse(text), "Clip");
  if (!load.clip) throw std::runtime_error(load.place + ": " + load.error);
  return *load.clip;
}

TEST(AnimationClip, KeysInterpolateAndHoldBeyondTheirEnds) {
  const AnimationClip c = parse(R"({"length": 2, "wrap": "loop",
      "position": [{"time": 0.5, "value": [0, 0, 0]}, {"time": 1.5, "value": [0, 4, 0]}],
      "rotation": [{"time": 0, "value": [0, 0, 0]}, {"time": 2, "value": [0, 90, 0]}],
      "scale": [{"time": 0, "value": [2, 2, 2]}],
      "color": {"property": "_TintColor", "keys": [{"time": 0, "value": [1, 0, 0]}, {"time": 2, "value": [0, 0, 1, 0]}]}})");
  EXPECT_EQ(c.wrap, WrapMode::Loop);
  EXPECT_EQ(c.length, 2);
  struct Case {
    float time;
    float y;    // position
    float yaw;  // degrees
  };
  // The position keys lie at 0.5 and 1.5, so times 0 and 2 fall outside them and must give the end
  // values 0 and 4. Time 1 is halfway, hence y = 2. The rotation spans the whole clip at 45
  // degrees a second, so 0.5 gives 22.5.
  for (Case k : {Case{0, 0, 0}, Case{0.5f, 0, 22.5f}, Case{1, 2, 45}, Case{1.5f, 4, 67.5f}, Case{2, 4, 90}}) {
    SCOPED_TRACE(k.time);
    EXPECT_NEAR(c.positionAt(k.time).y, k.y, 1e-5);
    const Vec3 forward = c.rotationAt(k.time) * kForward;
    EXPECT_NEAR(forward.x, std::sin(glm::radians(k.yaw)), 1e-5);  // a positive yaw turns forward to the right
    EXPECT_EQ(c.scaleAt(k.time), (Vec3{2, 2, 2}));
  }
  EXPECT_EQ(c.colorProperty, "_TintColor");
  // Halfway between red and blue; alpha goes from the implied 1 to the written 0.
  const Color mid = c.colorAt(1);
  EXPECT_FLOAT_EQ(mid.r, 0.5f);
  EXPECT_FLOAT_EQ(mid.b, 0.5f);
  EXPECT_FLOAT_EQ(mid.a, 0.5f);  // a colour of three numbers is opaque
}

// A clip's rotations turn as glm::slerp turns them, to the bit: the short way round, the straight
// mix of keys too close for the sine, and keys on opposite sides of the sphere.
TEST(AnimationClip, RotationTurnsGiveSlerpsValues) {
  // A quaternion and its negative are the same rotation. Negating the 40 degree key makes its dot
  // product with the 30 degree key negative, the case in which slerp flips one end to take the
  // short way.
  const Quat pairs[][2] = {
      {quatFromEulerDegrees({0, 0, 0}), quatFromEulerDegrees({0, 90, 0})},
      {quatFromEulerDegrees({10, -35, 170}), quatFromEulerDegrees({-80, 120, -20})},
      {quatFromEulerDegrees({0, 30, 0}), -quatFromEulerDegrees({0, 40, 0})},  // the long way unless turned
      {quatFromEulerDegrees({5, 5, 5}), quatFromEulerDegrees({5, 5, 5.00001f})},
      {quatFromEulerDegrees({0, 0, 0}), quatFromEulerDegrees({0, 0, 0})},
  };
  for (const auto& [from, to] : pairs) {
    const RotationTurn turn = RotationTurn::between(from, to);
    // Steps of 1/64 add up exactly in binary, so f reaches 1 itself and both ends are compared.
    for (float f = 0; f <= 1; f += 1.0f / 64) {
      const Quat want = glm::slerp(from, to, f), got = turn.at(from, f);
      // Comparing bytes catches what == on floats would let pass, such as 0 against -0.
      EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << f;
    }
  }
  const AnimationClip c = parse(R"({"length": 3, "rotation": [{"time": 0, "value": [0, 0, 0]},
      {"time": 1, "value": [0, 170, 0]}, {"time": 3, "value": [40, -60, 10]}]})");
  // One turn belongs to each pair of neighbouring keys, so three keys make two.
  ASSERT_EQ(c.rotationTurns.size(), 2u);
  for (float t = 0; t < 3; t += 0.125f) {  // (from the last key on, its value holds)
    const size_t i = t < 1 ? 0 : 1;
    // The second span lasts two seconds, from 1 to 3: t = 2.5 gives f = 0.75. With steps of 0.125
    // these fractions are exact, so rounding of f cannot upset the comparison of bytes.
    const float f = i == 0 ? t : (t - 1) / 2;
    const Quat want = glm::slerp(c.rotation[i].value, c.rotation[i + 1].value, f), got = c.rotationAt(t);
    EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << t;
  }
}

TEST(AnimationClip, RefusesBadFilesNamingTheSpot) {
  struct Case {
    const char* text;
    const char* place;
    const char* error;
  };
  // The place is a path into the JSON with list positions counted from 0, so /scale/1/time is the
  // time of the second scale key. It can also name an entry that is absent, as /length does in the
  // first case.
  const Case cases[] = {
      {R"({"wrap": "once"})", "/length", "the clip needs a length in seconds"},
      {R"({"length": 1, "wrap": "pingpong"})", "/wrap", R"(expected one of "once", "loop", "hold")"},
      {R"({"length": 1, "speed": 2})", "/speed", "unknown entry"},
      {R"({"length": 1, "position": [{"time": 0, "value": [1, 2]}]})", "/position/0/value",
       "expected a list of 3 numbers"},
      {R"({"length": 1, "scale": [{"time": 0.5, "value": [1, 1, 1]}, {"time": 0.2, "value": [1, 1, 1]}]})",
       "/scale/1/time", "keys must be in time order"},
      {R"({"length": 1, "rotation": [{"time": 3, "value": [0, 0, 0]}]})", "/rotation/0/time",
       "a key must lie within the clip"},
      {R"({"length": 1, "rotation": []})", "/rotation", "a channel needs at least one key"},
      {R"({"length": 1, "color": {"keys": []}})", "/color", "expected {\"property\""},
  };
  for (const Case& c : cases) {
    AnimationClipLoad load = parseAnimationClip(Json::parse(c.text), "Clip");
    EXPECT_FALSE(load.clip) << c.text;
    EXPECT_EQ(load.place, c.place) << c.text;
    // Finding the text at position 0 means the message starts with it; what follows may differ.
    EXPECT_EQ(load.error.rfind(c.error, 0), 0u) << load.error;
  }
  // A file that cannot be opened is reported in the result like a bad one, not thrown.
  AnimationClipLoad missing = loadAnimationClip("/nonexistent/Spin.json", "Spin");
  EXPECT_EQ(missing.error, "cannot open the animation clip");
}

}  // namespace
}  // namespace tf
