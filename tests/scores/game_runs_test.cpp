// Two runs of the game on one data folder: a match's new best is kept in the profile file and on
// the local leaderboard database, and the next load of the scene shows it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/anim/anim_types.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_types.h"
#include "engine/online/online_service.h"
#include "engine/online/sqlite_online_backend.h"
#include "engine/ui/text.h"
#include "engine/ui/text3d.h"
#include "engine/ui/ui_types.h"
#include "match/in_zone_spawn.h"
#include "match/match_types.h"
#include "scenery/scenery_types.h"
#include "scores/save_system.h"
#include "scores/scores_types.h"
#include "scores/test_save_game.h"
#include "tests/online/temp_folder.h"
#include "tests/testing/scene_fixture.h"
#include "tests/testing/stand_in_clips.h"

namespace tf {
namespace {

// Stands in for the controller's game-over hand-off: the finished match goes to the keeper once.
struct HandOff : Component {
  Ref<InZoneSpawn> controller;
  Ref<TestSaveGame> keeper;
  bool done = false;
  void everyFrame() override {
    if (done || !controller->game_over) return;
    keeper->SaveCube();
    done = true;
  }
};

Json label(const char* name, const char* animState = nullptr) {
  Json o{{"name", name}, {"components", Json::array({{{"type", "Text"}, {"fields", {{"text", "-"}}}}})}};
  if (animState)
    o["components"].push_back(
        {{"type", "Animator"},
         {"fields",
          {{"layers", Json::array({{{"name", "Base"}, {"states", Json::array({{{"name", animState}}})}}})}}}});
  return o;
}

Json support(int i) {
  Json o{{"name", "S" + std::to_string(i)}};
  if (i >= 2)
    o["components"] =
        Json::array({{{"type", "Animation"}, {"fields", {{"clip", "Swim"}, {"clips", {"Swim", "Action"}}}}},
                     {{"type", "AnimationSpeed"}, {"fields", {{"AnimString", "Swim"}}}}});
  return o;
}

Json boardRow(int i) {
  Json cells = Json::array();
  for (const char* cell : {"Rank", "Name", "Score"})
    cells.push_back({{"name", cell}, {"components", Json::array({{{"type", "Text3D"}, {"fields", {{"text", "-"}}}}})}});
  return {{"name", "Row" + std::to_string(i)}, {"children", cells}};
}

// The game scene of a short match (3 s of energy) with the keeper, the store and the leaderboard.
std::string gameScene() {
  const Json controller{{"Player", "/Player"},
                        {"Extensions", {"Arp"}},
                        {"Supports", {"/Supports/S0", "/Supports/S1", "/Supports/S2", "/Supports/S3", "/Supports/S4"}},
                        {"GettingText", "/Hud/Goal"},
                        {"KillingText", "/Hud/Hits"},
                        {"PointsText", "/Hud/Score"},
                        {"Energy", "/Hud/EnergyBar"},
                        {"Target", "/Hud/Aim"},
                        {"Alert", "/Hud/Alert"},
                        {"FadeInPanel", "/Hud/FadeIn"},
                        {"MaxEnergyTime", 3},
                        {"Break", "Break"}};
  const Json eye = {{"name", "CenterEyeAnchor"},
                    {"components", Json::array({{{"type", "Camera"}, {"fields", {{"mainCamera", true}}}},
                                                {{"type", "AudioSource"}},
                                                {{"type", "InZoneSpawn"}, {"fields", controller}}})}};
  const Json hud = Json::array(
      {label("Goal", "GettingText_Anim"),
       label("Hits", "KillText_Anim"),
       label("Score"),
       label("Best"),
       {{"name", "EnergyBar"}, {"components", Json::array({{{"type", "Image"}, {"fields", {{"type", "filled"}}}}})}},
       {{"name", "Aim"}, {"components", Json::array({{{"type", "Image"}}})}},
       {{"name", "Alert"}, {"active", false}},
       {{"name", "FadeIn"}, {"active", false}}});
  const Json scene{
      {"scene", "Game"},
      {"objects",
       Json::array({
           {{"name", "Save"}, {"components", Json::array({{{"type", "SaveSystemSetup"}}})}},
           {{"name", "Player"}, {"children", Json::array({eye})}},
           {{"name", "Hud"}, {"children", hud}},
           {{"name", "Supports"},
            {"children", Json::array({support(0), support(1), support(2), support(3), support(4)})}},
           boardRow(0),
           boardRow(1),
           {{"name", "Board"},
            {"components", Json::array({{{"type", "LeaderBoardMan"},
                                         {"fields", {{"amount", 2}, {"entryObjects", {"/Row0", "/Row1"}}}}}})}},
           {{"name", "Info"}, {"components", Json::array({{{"type", "Gameinfo"}, {"fields", {{"lbm", "/Board"}}}}})}},
           {{"name", "Keeper"},
            {"components", Json::array({{{"type", "TestSaveGame"},
                                         {"fields",
                                          {{"countIntText", "/Hud/Best"},
                                           {"scorefrom", "/Player/CenterEyeAnchor"},
                                           {"leadBoard", "/Info"}}}}})}},
           {{"name", "HandOff"},
            {"components",
             Json::array({{{"type", "HandOff"},
                           {"fields", {{"controller", "/Player/CenterEyeAnchor"}, {"keeper", "/Keeper"}}}}})}},
       })}};
  return scene.dump();
}

// One run of the game: a world on the data folder with the local leaderboard database.
std::unique_ptr<World> startGame(const std::string& dataDir) {
  registerAudioTypes();
  registerUiTypes();
  registerAnimTypes();
  registerSceneryTypes();
  registerMatchTypes();
  registerScoresTypes();
  registry().type<HandOff>("HandOff").field("controller", &HandOff::controller).field("keeper", &HandOff::keeper);

  auto world = testing::makeWorld(1, dataDir);
  useHeadlessAudio(*world, false);
  useAnimation(*world);
  world->addSystem(
      std::make_unique<OnlineService>(*world, std::make_unique<SqliteOnlineBackend>(SqliteOnlineSettings{
                                                  SqliteOnlineBackend::databasePathIn(dataDir), "diver"})));
  testing::addStandInSounds(*world, {"Arp", "Break"});
  testing::addStandInAnimations(*world, {"Swim", "Action"}, 2, WrapMode::Once);
  testing::openScene(*world, gameScene());
  return world;
}

// Steps frames until `done` holds; the database answers from its own thread, so real time passes
// between frames (the bound only keeps a broken build from hanging).
bool runUntil(World& world, const std::function<bool()>& done) {
  for (int frames = 0; frames < 20000; ++frames) {
    if (done()) return true;
    world.step(testing::kFrame);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return done();
}

// The leaderboard read of the scene's load, with game time standing still meanwhile, so that the
// match does not run for however long the database takes.
bool readLeaderboard(World& world) {
  world.time().scale = 0;
  const bool read = runUntil(world, [&] { return world.log().contains("Leaderboards sucsess"); });
  world.time().scale = 1;
  return read;
}

std::vector<std::string> row(const World& world, int i) {
  std::vector<std::string> texts;
  for (Transform* cell : world.findPath("/Row" + std::to_string(i))->transform().children())
    texts.push_back(cell->object().get<Text3D>()->text);
  return texts;
}

TEST(GameRuns, AMatchResultIsKeptAndShowsOnTheLeaderboardOfTheNextLoad) {
  TempFolder folder;
  const std::vector<std::string> untouched = {"-", "-", "-"};
  int result = 0;
  {
    auto run = startGame(folder.path().string());
    ASSERT_TRUE(readLeaderboard(*run));
    EXPECT_EQ(row(*run, 0), untouched);  // nobody has played yet
    EXPECT_EQ(run->findPath("/Hud/Best")->get<Text>()->text, "0");

    // One target destroyed; the score counter climbs to its 40 points, then energy runs out.
    InZoneSpawn& controller = *run->findPath("/Player/CenterEyeAnchor")->get<InZoneSpawn>();
    controller.NumKills += 1;
    controller.ShowKilling = true;
    controller.NewPoint = 40;
    ASSERT_TRUE(runUntil(*run, [&] { return run->findPath("/HandOff")->get<HandOff>()->done; }));
    result = run->findPath("/Keeper")->get<TestSaveGame>()->cubeIntCountTosave;
    EXPECT_GE(result, 40);
    EXPECT_EQ(SaveSystem::of(*run).GetInt(u"cubeCount"), result);
    EXPECT_EQ(run->findPath("/Hud/Best")->get<Text>()->text, std::to_string(result));
    EXPECT_TRUE(run->log().contains("Data Saved to LB"));
    run->notifyQuit();
    EXPECT_EQ(run->sceneErrors(), 0);
  }  // the database takes the post before the run ends

  auto next = startGame(folder.path().string());
  EXPECT_TRUE(next->log().contains("[SaveGame] --> Loading the save file: " + folder / "Profile.bin"));
  ASSERT_TRUE(readLeaderboard(*next));
  EXPECT_EQ(row(*next, 0), (std::vector<std::string>{"1", "diver", std::to_string(result)}));
  EXPECT_EQ(row(*next, 1), untouched);
  EXPECT_EQ(next->findPath("/Keeper")->get<TestSaveGame>()->cubeIntCount, result);
  EXPECT_EQ(next->findPath("/Hud/Best")->get<Text>()->text, std::to_string(result));
  EXPECT_EQ(next->sceneErrors(), 0);
}

}  // namespace
}  // namespace tf
