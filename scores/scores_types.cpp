#include "scores/scores_types.h"

#include "engine/core/type_registry.h"
#include "engine/ui/text.h"
#include "match/in_zone_spawn.h"
#include "scores/check_score.h"
#include "scores/gameinfo.h"
#include "scores/leader_board_man.h"
#include "scores/save_system_setup.h"
#include "scores/test_save_game.h"
#include "scores/user_id.h"

namespace tf {

void registerScoresTypes() {
  registry()
      .type<SaveSystemSetup>("SaveSystemSetup")
      .field("fileName", &SaveSystemSetup::fileName)
      .field("dontDestroyOnLoad", &SaveSystemSetup::dontDestroyOnLoad);

  // Referenced types first, so that the fields that point at them name them.
  registry()
      .type<LeaderBoardMan>("LeaderBoardMan")
      .field("amount", &LeaderBoardMan::amount)
      .field("entryObjects", &LeaderBoardMan::entryObjects)
      .op("GetLeaderboardData", &LeaderBoardMan::GetLeaderboardData);
  registry()
      .type<Gameinfo>("Gameinfo")
      .field("lbm", &Gameinfo::lbm)
      .field("Bestresult", &Gameinfo::Bestresult)
      .op("Setscoreint", &Gameinfo::Setscoreint)
      .op("Getscoreint", &Gameinfo::Getscoreint);
  registry().type<ID>("ID");

  // stringSave is a 16-bit text of the profile, read from the store alone, never from scene data.
  registry()
      .type<TestSaveGame>("TestSaveGame")
      .field("countIntText", &TestSaveGame::countIntText)
      .field("cubeIntCount", &TestSaveGame::cubeIntCount)
      .field("cubeIntCountTosave", &TestSaveGame::cubeIntCountTosave)
      .field("scorefrom", &TestSaveGame::scorefrom)
      .field("floatCount", &TestSaveGame::floatCount)
      .field("vect2", &TestSaveGame::vect2)
      .field("vect3", &TestSaveGame::vect3)
      .field("color", &TestSaveGame::color)
      .field("saveBool", &TestSaveGame::saveBool)
      .field("leadBoard", &TestSaveGame::leadBoard)
      .op("SaveCube", &TestSaveGame::SaveCube)
      .op("Reset", &TestSaveGame::Reset);
  registry().type<CheckScore>("CheckScore").field("tst", &CheckScore::tst).field("Best", &CheckScore::Best);
}

}  // namespace tf
