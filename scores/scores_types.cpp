#include "scores/scores_types.h"

#include "engine/core/type_registry.h"
#include "scores/gameinfo.h"
#include "scores/leader_board_man.h"
#include "scores/save_system_setup.h"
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
}

}  // namespace tf
