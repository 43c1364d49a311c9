// tidefire types: what a scene author reads in place of the C++.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/types_command.h"
#include "engine/core/type_registry.h"

namespace tf {
namespace {

// Checks the JSON form in detail on a few types, then one entry of the text form.
TEST(TypesCommand, ListsEveryTypeWithItsFieldsDefaultsAndOperations) {
  const nlohmann::json all = nlohmann::json::parse(describeTypes(true));
  // One entry for each registered name, so a type left out or listed twice changes the count.
  ASSERT_EQ(all.size(), registry().names().size());
  // Searches the array by type name and gives a copy of the entry, or a null value when no type
  // has that name.
  const auto named = [&](const std::string& name) {
    for (const auto& t : all)
      if (t["type"] == name) return t;
    return nlohmann::json();
  };
  const nlohmann::json killTimer = named("KillTimer");
  ASSERT_FALSE(killTimer.is_null());
  // Index 0 also pins the order: killDelay has to come first.
  EXPECT_EQ(killTimer["fields"][0], (nlohmann::json{{"name", "killDelay"}, {"kind", "float"}, {"default", 10.0}}));
  const nlohmann::json spawner = named("SpawnEvent");
  EXPECT_EQ(spawner["operations"][0], (nlohmann::json{{"name", "S1"}, {"argument", "no argument"}}));
  const nlohmann::json source = named("AudioSource");
  bool watchedOnly = false;
  // A read-only field has no default to list. The flag stays false if isPlaying is missing, so
  // that fails too.
  for (const auto& f : source["fields"])
    if (f["name"] == "isPlaying") watchedOnly = !f.contains("default") && f["kind"] == "bool, read-only";
  EXPECT_TRUE(watchedOnly) << source.dump();
  // CLIP stands in the listed name itself, where a watch puts a clip's name.
  EXPECT_EQ(named("Animation")["fields"].back(),
            (nlohmann::json{{"name", "state[CLIP].time"}, {"kind", "float, read-only"}}));
  // The match controller registers before the keeper it hands the result to: the kind still names it.
  const nlohmann::json controller = named("InZoneSpawn");
  for (const auto& f : controller["fields"])
    if (f["name"] == "save") {
      EXPECT_EQ(f["kind"], "component reference (TestSaveGame)");
    }

  const std::string text = describeTypes(false);
  EXPECT_NE(text.find("KillTimer\n  killDelay  (float) = 10.0\n"), std::string::npos) << text.substr(0, 400);
}

}  // namespace
}  // namespace tf
