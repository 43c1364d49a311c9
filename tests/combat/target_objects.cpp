/*
 * Builds the JSON text of the three kinds of target that tests pass to CombatScene::open(). Each
 * function returns one complete object without a trailing comma, so callers join several with
 * commas. References inside the text are absolute paths such as "/Crab Nest/Crab Points", so the
 * objects must stand at the top level of the scene. Creatures carry the caller's name and can
 * appear side by side, while the flower and the sphere have fixed names and paths. Tests compare
 * against the colours, clips and points written here, so a change must be made in both places.
 */
#include "tests/combat/target_objects.h"

namespace tf {

namespace {
// std::to_string writes six decimals, 2 becoming "2.000000", which JSON accepts; anything finer is
// lost.
std::string number(float v) { return std::to_string(v); }
std::string position(Vec3 p) { return "[" + number(p.x) + ", " + number(p.y) + ", " + number(p.z) + "]"; }
}  // namespace

std::string creature(const std::string& name, Vec3 at) {
  // "@" and POS are markers filled in below. The target has no position of its own and sits at the
  // nest's centre; its volume of 3 puts the near face 1.5 in front, at z = 48.5 for a creature at
  // 50.
  std::string json = R"({"name": "@ Nest", "position": POS, "children": [
    {"name": "@", "components": [
      {"type": "Renderer", "fields": {"materials": ["Skin"]}},
      {"type": "Collider", "fields": {"isTrigger": true, "size": [3, 3, 3]}},
      {"type": "AudioSource", "fields": {"playOnAwake": false}},
      {"type": "Animation", "fields": {"clips": ["ScoreText"], "playAutomatically": false}},
      {"type": "Explosions", "fields": {"Explo": "Puff", "color_start": [0, 1, 0, 1], "color_end": [0, 0, 1, 1],
        "Shooting_Color": [1, 0, 0, 1], "Scores": "/@ Nest/@ Points", "NameAnim": "ScoreText",
        "Kick_Sounds": ["Kick1", "Kick2"], "Explosions_Sounds": ["Boom"],
        "ParentOther": "/@ Nest/@ Points", "ParentOther1": "/@ Nest"}}]},
    {"name": "@ Points", "components": [
      {"type": "Text3D"},
      {"type": "Animation", "fields": {"clips": ["ScoreText"], "playAutomatically": false}}]}]})";
  auto replace = [&](const std::string& from, const std::string& to) {
    // Searching goes on behind the inserted text, so a name that itself contains the marker can't
    // make the loop endless.
    for (size_t at = json.find(from); at != std::string::npos; at = json.find(from, at + to.size()))
      json.replace(at, from.size(), to);
  };
  replace("@", name);
  // Runs after the name is in place, so a name must not contain POS or it would be replaced too.
  replace("POS", position(at));
  return json;
}

std::string flower(int leaves, float numJbjs, Vec3 at, float spacing) {
  std::string json = R"({"name": "Flower", "position": )" + position(at) + R"(, "children": [
    {"name": "Stem", "components": [{"type": "RotateObject", "enabled": false, "fields": {"rot_y": true, "speed": 90}}]},
    {"name": "Plane", "components": [{"type": "Renderer", "fields": {"materials": ["Tint"]}}]},
    {"name": "Head", "position": [4, 0, 0], "components": [
      {"type": "Collider", "fields": {"isTrigger": true}},
      {"type": "AudioSource", "fields": {"playOnAwake": false}},
      {"type": "Animation", "fields": {"clip": "AbstractFlower_Anim1"}},
      {"type": "AnimationFlower", "fields": {"NumJbjs": )" +
                     std::to_string(numJbjs) + R"(, "Holder": "/Flower/Stem",
        "Plane": "/Flower/Plane", "Kick_Sounds": ["Kick2"], "Explo": "Puff"}}]})";
  // Each leaf brings its own leading comma, so zero leaves still give valid JSON. Positions are
  // relative to the flower: with spacing 20 and the flower at z = 100, three leaves stand at 100,
  // 120 and 140.
  for (int i = 0; i < leaves; ++i)
    json += R"(,
    {"name": "Leaf)" +
            std::to_string(i) + R"(", "position": [0, 0, )" + number(spacing * static_cast<float>(i)) +
            R"(], "components": [
      {"type": "Renderer", "fields": {"materials": ["Skin"]}},
      {"type": "Collider", "fields": {"isTrigger": true, "size": [2, 2, 0.5]}},
      {"type": "AudioSource", "fields": {"playOnAwake": false}},
      {"type": "AnimationFlower", "fields": {"is_leaf": true, "Holder": "/Flower/Head", "ColorStart": [1, 1, 1, 1],
        "ColorEnd": [0.5, 0.5, 0.5, 1], "Shooting_Color": [1, 0, 0, 1], "Kick_Sounds": ["Kick1"],
        "Explosions_Sounds": ["Boom"], "Explo": "Puff"}}]})";
  return json + "]}";
}

std::string bonusSphere(Vec3 at) {
  // The multipliers 2 and 4 and the 30 points in scor differ on purpose from 1 and 50, so a result
  // tells which setting produced it.
  return R"({"name": "Bonus", "position": )" + position(at) + R"(, "components": [
    {"type": "Renderer", "fields": {"materials": ["Skin"]}},
    {"type": "Collider", "fields": {"isTrigger": true, "size": [3, 3, 3]}},
    {"type": "AudioSource", "fields": {"playOnAwake": false}},
    {"type": "Animation", "fields": {"clips": ["SphereScale", "SphereScaleBack", "SphereLines", "ScoreText"],
                                     "playAutomatically": false}},
    {"type": "Explosions", "fields": {"Explo": "Puff", "color_start": [0, 1, 0, 1], "color_end": [0, 0, 1, 1],
      "Shooting_Color": [1, 0, 0, 1], "Life": 10, "scoreBonus": 2, "Scores": "/Bonus/Points", "NameAnim": "ScoreText",
      "Kick_Sounds": ["Kick1"], "Explosions_Sounds": ["Boom"], "ParentOther1": "/Bonus"}},
    {"type": "SphereLogic", "fields": {"color_end": [1, 1, 0, 1], "start_variation_Outline": [1, 0, 1, 1],
      "end_variation_Outline": [0, 1, 1, 1], "scoreBonus": 4, "scor": 30}}],
  "children": [{"name": "Points", "components": [{"type": "Text3D"}]}]})";
}

}  // namespace tf
