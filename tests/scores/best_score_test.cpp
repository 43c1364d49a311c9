// The best-score keeper and its companion that shows a badge when a best exists.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/online/online_service.h"
#include "engine/online/scripted_online_backend.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_types.h"
#include "match/in_zone_spawn.h"
#include "match/match_types.h"
#include "scores/save_system.h"
#include "scores/scores_types.h"
#include "scores/test_save_game.h"
#include "tests/online/temp_folder.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

// The keeper reads the score of a match controller that stands still (disabled), so each test
// sets CurrentPoints itself. The keeper comes before the store's setup, so its pause step runs
// first.
constexpr const char* kKeeperScene = R"({"scene": "Game", "objects": [
  {"name": "Label", "components": [{"type": "Text", "fields": {"text": "?"}}]},
  {"name": "Controller", "components": [{"type": "InZoneSpawn", "enabled": false}]},
  {"name": "Board", "components": [{"type": "LeaderBoardMan"}]},
  {"name": "Info", "components": [{"type": "Gameinfo", "fields": {"lbm": "/Board"}}]},
  {"name": "Keeper", "components": [{"type": "TestSaveGame",
    "fields": {"countIntText": "/Label", "scorefrom": "/Controller", "leadBoard": "/Info"}}]},
  {"name": "Badge", "active": false},
  {"name": "Check", "components": [{"type": "CheckScore", "fields": {"tst": "/Keeper", "Best": "/Badge"}}]},
  {"name": "Save", "components": [{"type": "SaveSystemSetup"}]}]})";

struct Keeper {
  TempFolder folder;
  std::unique_ptr<World> world = testing::makeWorld(1, folder.path().string());
  std::vector<int64_t> posts;

  // `best` and `profile` are stored before the scene opens, as an earlier run would leave them.
  explicit Keeper(std::optional<int> best, void (*profile)(SaveSystem&) = nullptr) {
    registerUiTypes();
    registerMatchTypes();
    registerScoresTypes();
    world->addSystem(std::make_unique<OnlineService>(*world, std::make_unique<ScriptedOnlineBackend>(OnlineScript{})));
    world->events().setListener([this](int64_t, const char* kind, const Json& f) {
      if (std::string(kind) == "online" && f["request"] == "leaderboard-write") posts.push_back(f["score"]);
    });
    store().Initialize(u"Profile.bin");
    if (best) store().SetInt(u"cubeCount", *best);
    if (profile) profile(store());
    testing::openScene(*world, kKeeperScene);
  }

  SaveSystem& store() const { return SaveSystem::of(*world); }
  TestSaveGame& keeper() const { return *world->findPath("/Keeper")->get<TestSaveGame>(); }
  const std::string& label() const { return world->findPath("/Label")->get<Text>()->text; }
  bool badgeShown() const { return world->findPath("/Badge")->activeSelf(); }
  // The match ends with this score and the controller hands it over.
  void endMatch(float currentPoints) {
    world->findPath("/Controller")->get<InZoneSpawn>()->CurrentPoints = currentPoints;
    testing::run(*world, 1);
    keeper().SaveCube();
  }
  // Keys and unscrambled values of the record, in order.
  std::vector<std::pair<std::u16string, std::u16string>> record() const {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    for (const SaveData& d : store().data().items) out.emplace_back(d.Key, SaveSystem::Crypt(d.Value));
    return out;
  }
};

TEST(TestSaveGame, StoresShowsAndPostsOnlyAStrictlyGreaterResult) {
  struct Case {
    std::optional<int> best;
    float currentPoints;
    int stored;  // "cubeCount" afterwards
    const char* label;
    std::vector<int64_t> posts;
  };
  const Case cases[] = {
      {std::nullopt, 0.0f, 0, "0", {}},   // a first match of 0 records nothing
      {std::nullopt, 0.99f, 0, "0", {}},  // its floor is 0
      {120, 120.9f, 120, "120", {}},      // equal to the best is no new best
      {120, 121.0f, 121, "121", {121}},  {std::nullopt, 7.5f, 7, "7", {7}},
  };
  for (const Case& c : cases) {
    Keeper k(c.best);
    testing::run(*k.world, 1);
    EXPECT_EQ(k.label(), std::to_string(c.best.value_or(0))) << c.currentPoints;
    k.endMatch(c.currentPoints);
    EXPECT_EQ(k.store().GetInt(u"cubeCount"), c.stored) << c.currentPoints;
    EXPECT_EQ(k.store().HasKey(u"cubeCount"), c.best || !c.posts.empty()) << c.currentPoints;
    EXPECT_EQ(k.keeper().cubeIntCount, c.stored) << c.currentPoints;
    EXPECT_EQ(k.label(), c.label) << c.currentPoints;
    EXPECT_EQ(k.posts, c.posts) << c.currentPoints;
    EXPECT_EQ(k.world->log().count("Data Saved to LB"), static_cast<int>(c.posts.size())) << c.currentPoints;
    EXPECT_EQ(k.world->log().count("invalid score"), 0) << c.currentPoints;
    EXPECT_EQ(k.world->sceneErrors(), 0) << c.currentPoints;
  }
}

TEST(TestSaveGame, ResetStoresZeroButTheMatchMustStillBeatTheBestReadAtTheStart) {
  Keeper k(120);
  testing::run(*k.world, 1);
  k.keeper().Reset();
  EXPECT_EQ(k.store().GetInt(u"cubeCount"), 0);
  EXPECT_EQ(k.keeper().cubeIntCount, 120);
  EXPECT_EQ(k.label(), "120");

  k.endMatch(100.0f);
  EXPECT_EQ(k.store().GetInt(u"cubeCount"), 0);
  EXPECT_TRUE(k.posts.empty());

  k.endMatch(130.0f);
  EXPECT_EQ(k.store().GetInt(u"cubeCount"), 130);
  EXPECT_EQ(k.label(), "130");
  EXPECT_EQ(k.posts, std::vector<int64_t>{130});
}

using Record = std::vector<std::pair<std::u16string, std::u16string>>;

TEST(TestSaveGame, WritesItsSixProfileValuesInOrderAtPauseAfterTheKeysAlreadyStored) {
  Keeper fresh(std::nullopt, [](SaveSystem& s) { s.SetInt(u"earlier", 1); });
  testing::run(*fresh.world, 1);
  fresh.world->notifyPause(false);  // a resume writes nothing
  EXPECT_EQ(fresh.record().size(), 1u);
  fresh.world->notifyPause(true);
  const Record defaults = {{u"earlier", u"1"},   {u"float", u"0"},       {u"bool", u"0"}, {u"vect2", u"0|0"},
                           {u"vect3", u"0|0|0"}, {u"color", u"1|1|1|1"}, {u"string", u""}};
  EXPECT_EQ(fresh.record(), defaults);
  // The store's setup comes after the keeper, so the file written at this pause holds them too.
  EXPECT_EQ(SerializatorBinary::LoadBinary(fresh.store().GetPath()), fresh.store().data());
}

TEST(TestSaveGame, ReadsItsSixProfileValuesAndWritesThemBackUnchangedAtQuit) {
  Keeper k(std::nullopt, [](SaveSystem& s) {
    s.SetString(u"string", u"Grüße");
    s.SetColor(u"color", {0.5f, 0, 0, 1});
    s.SetVector3(u"vect3", {0.1f, 3, 4});
    s.SetVector2(u"vect2", {1, -2});
    s.SetBool(u"bool", true);
    s.SetFloat(u"float", 2.5f);
  });
  const Record before = k.record();
  testing::run(*k.world, 1);
  const TestSaveGame& keeper = k.keeper();
  EXPECT_EQ(keeper.floatCount, 2.5f);
  EXPECT_TRUE(keeper.saveBool);
  EXPECT_EQ(keeper.vect2, Vec2(1, -2));
  EXPECT_EQ(keeper.vect3, Vec3(0.1f, 3, 4));
  EXPECT_EQ(keeper.color, (Color{0.5f, 0, 0, 1}));
  EXPECT_EQ(keeper.stringSave, u"Grüße");
  k.world->notifyQuit();
  EXPECT_EQ(k.record(), before);  // same texts, and the keys stay where they were first stored
}

TEST(CheckScore, ShowsTheBadgeOneSecondAfterStartWhenABestExists) {
  constexpr float kQuarter = 0.25f;  // s, so that four frames make the second exactly
  for (int best : {0, 1}) {
    Keeper k(best);
    testing::run(*k.world, 4, kQuarter);  // the start frame and three more: 0.75 s have passed
    EXPECT_FALSE(k.badgeShown()) << best;
    testing::run(*k.world, 1, kQuarter);
    EXPECT_EQ(k.badgeShown(), best > 0) << best;
  }

  Keeper frozen(5);
  testing::run(*frozen.world, 1, kQuarter);
  frozen.world->time().scale = 0;
  testing::run(*frozen.world, 20, kQuarter);
  EXPECT_FALSE(frozen.badgeShown());
  frozen.world->time().scale = 1;
  testing::run(*frozen.world, 4, kQuarter);
  EXPECT_TRUE(frozen.badgeShown());

  // The test is made once: a new best later in the scene does not show the badge.
  Keeper late(0);
  testing::run(*late.world, 6, kQuarter);
  late.endMatch(50.0f);
  testing::run(*late.world, 8, kQuarter);
  EXPECT_FALSE(late.badgeShown());
}

}  // namespace
}  // namespace tf
