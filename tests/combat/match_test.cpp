// A whole round: a player with two blasters destroys a creature, a bonus sphere and a flower in a
// headless scene, and hits, points and energy reach the running match controller.
#include <cmath>

#include "combat/blaster.h"
#include "combat/explosions.h"
#include "engine/ui/text.h"
#include "match/in_zone_spawn.h"
#include "tests/combat/combat_scene.h"
#include "tests/combat/target_objects.h"

namespace tf {
namespace {

using testing::kFrame;

// What the controller needs beside the rig: its labels, bar, alert, fade panel and supports.
constexpr std::string_view kHud = R"(
  {"name": "Hud", "children": [
    {"name": "Goal", "components": [{"type": "Text"}, {"type": "Animator", "fields": {"layers": [
      {"name": "Base", "states": [{"name": "Idle"}, {"name": "GettingText_Anim"}]}]}}]},
    {"name": "Hits", "components": [{"type": "Text"}, {"type": "Animator", "fields": {"layers": [
      {"name": "Base", "states": [{"name": "Idle"}, {"name": "KillText_Anim"}]}]}}]},
    {"name": "Score", "components": [{"type": "Text"}]},
    {"name": "EnergyBar", "components": [{"type": "Image", "fields": {"type": "filled"}}]},
    {"name": "Aim", "components": [{"type": "Image"}]},
    {"name": "Alert", "active": false},
    {"name": "FadeIn", "active": false}]},
  {"name": "Supports", "children": [{"name": "S0"}, {"name": "S1"},
    {"name": "S2", "components": [{"type": "Animation", "fields": {"clip": "Swim", "clips": ["Swim", "Action"]}},
                                  {"type": "AnimationSpeed", "fields": {"AnimString": "Swim"}}]},
    {"name": "S3", "components": [{"type": "Animation", "fields": {"clip": "Swim", "clips": ["Swim", "Action"]}},
                                  {"type": "AnimationSpeed", "fields": {"AnimString": "Swim"}}]},
    {"name": "S4", "components": [{"type": "Animation", "fields": {"clip": "Swim", "clips": ["Swim", "Action"]}},
                                  {"type": "AnimationSpeed", "fields": {"AnimString": "Swim"}}]}]})";

TEST(Round, EveryKindOfTargetFallsToTwoBlastersAndTheMatchHearsOfEachKill) {
  CombatScene s;
  const Json controller = Json::parse(R"({
    "Objects": ["Puff", "Puff", "Puff", "Puff", "Puff", "Puff", "Puff", "Puff", "Puff", "Puff"],
    "Player": "/CenterEyeAnchor", "Extensions": ["Kick1"],
    "Supports": ["/Supports/S0", "/Supports/S1", "/Supports/S2", "/Supports/S3", "/Supports/S4"],
    "GettingText": "/Hud/Goal", "KillingText": "/Hud/Hits", "PointsText": "/Hud/Score",
    "Energy": "/Hud/EnergyBar", "Target": "/Hud/Aim", "Alert": "/Hud/Alert", "FadeInPanel": "/Hud/FadeIn",
    "Break": "Boom"})");
  // Right line: a creature of 3 hits, then a flower of three leaves 20 units apart (one kill a
  // frame). Left line: a bonus sphere of 2 hits, then a creature of 2 hits.
  s.open(std::string(kHud) + "," + creature("Crab", {2, 0, 40}) + "," + flower(3, 3, {2, 0, 100}, 20) + "," +
             bonusSphere({-2, 0, 50}) + "," + creature("Eel", {-2, 0, 90}),
         &controller);
  s.object("/Crab Nest/Crab").get<Explosions>()->Life = 30;
  s.object("/Eel Nest/Eel").get<Explosions>()->Life = 20;
  s.object("/Bonus").get<Explosions>()->Life = 20;

  s.run(720);  // 10 s: energy has drained below capacity, the sphere has switched its looks
  const float energyBefore = s.match().EnergyTime;
  s.object("/LeftHand").get<Shooting>()->queueTime = 0.05f;  // the blasters' shots fall in different frames
  s.pull(Hand::Left, 1);
  s.pull(Hand::Right, 1);
  s.run(72);
  s.pull(Hand::Left, 0);
  s.pull(Hand::Right, 0);
  s.run(72 * 6);

  for (const char* gone : {"/Crab Nest", "/Eel Nest", "/Bonus", "/Flower"}) EXPECT_FALSE(s.exists(gone)) << gone;
  InZoneSpawn& match = s.match();
  EXPECT_EQ(match.NumKills, 6);
  EXPECT_EQ(s.object("/Hud/Hits").get<Text>()->text, "HITS: 6");
  // Creatures 50 each, the sphere 1 × scor = 30 after its switches, the leaves 50 each.
  EXPECT_EQ(match.WantedPoints, 50 + 50 + 30 + 3 * 50);
  EXPECT_GE(std::floor(match.CurrentPoints), match.WantedPoints);
  EXPECT_NEAR(match.EnergyTime, energyBefore - 7 * 72 * kFrame + 3 * 2, 1e-2f) << "energy from creatures and spheres";
  EXPECT_EQ(s.world->sceneErrors(), 0);
}

}  // namespace
}  // namespace tf
