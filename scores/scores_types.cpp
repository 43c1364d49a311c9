#include "scores/scores_types.h"

#include "engine/core/type_registry.h"
#include "engine/ui/text.h"
#include "scores/check_score.h"
#include "scores/gameinfo.h"
#include "scores/leader_board_man.h"
#include "scores/save_system_setup.h"
#include "scores/test_save_game.h"
#include "scores/user_id.h"

namespace tf {

void registerScoresTypes() {
  describeSaveSystemSetup(registry());
  // Referenced types first, so that the fields that point at them name them.
  describeLeaderBoardMan(registry());
  describeGameinfo(registry());
  describeUserId(registry());
  describeTestSaveGame(registry());
  describeCheckScore(registry());
}

}  // namespace tf
