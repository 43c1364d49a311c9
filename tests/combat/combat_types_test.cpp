// Scene data names every configured field of the weapons and targets as the game's data spells it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/combat_types.h"
#include "engine/core/type_registry.h"

namespace tf {
namespace {

// Compares the registered names with the expected list as whole vectors, so a missing, extra or
// reordered field fails just as a misspelt one does.
TEST(CombatTypes, EveryConfiguredFieldIsRegisteredUnderItsDataName) {
  registerCombatTypes();
  registerCombatTypes();  // safe to call again
  // Shooting and Shooting1 must register the same four fields in the same order, so one list
  // serves both rows of the table.
  const std::vector<std::string> blaster{"Bullet", "Spawner", "queueTime", "blast"};
  const struct {
    const char* type;
    std::vector<std::string> fields;
  } types[] = {
      {"Shooting", blaster},
      {"Shooting1", blaster},
      {"Bullet", {"TimeDestroy", "explosionTemplate"}},
      {"Explosions",
       {"Explo", "color_start", "color_end", "Shooting_Color", "Life", "scoreBonus", "score", "Scores", "NameAnim",
        "Kick_Sounds", "Explosions_Sounds", "Cam", "Other", "ParentOther", "ParentOther1", "Sphere", "Hydra"}},
      {"AnimationFlower",
       {"time", "NumJbjs", "AnimTime", "fade", "push", "KillLeaf", "Life", "is_leaf", "Holder", "Plane", "ColorStart",
        "ColorEnd", "Shooting_Color", "Kick_Sounds", "Explosions_Sounds", "scoreBonus", "score", "Explo"}},
      {"SphereLogic",
       {"ChangeBonusColor_Time", "RandomTime", "color_end", "start_variation_Outline", "end_variation_Outline",
        "scoreBonus", "scor"}},
  };
  for (const auto& t : types) {
    SCOPED_TRACE(t.type);
    const TypeInfo* info = registry().find(t.type);
    // Ends the test at an unregistered type, because the field loop below reads through info. The
    // types after it in the table then go unchecked.
    ASSERT_NE(info, nullptr);
    std::vector<std::string> names;
    for (const FieldInfo& f : info->fields) names.push_back(f.name);
    EXPECT_EQ(names, t.fields);
  }
}

}  // namespace
}  // namespace tf
