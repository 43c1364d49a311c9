/*
 * Forwards the stored best result, and requests to read the ranking again, to the component in
 * lbm, using one board name for both.
 */
#include "scores/gameinfo.h"

#include "engine/core/type_registry.h"
#include "scores/leader_board_man.h"

namespace tf {

void Gameinfo::Setscoreint() { lbm->SubmitScore(kMatchScoreBoard, Bestresult); }

void Gameinfo::Getscoreint() { lbm->GetLeaderboardData(kMatchScoreBoard); }

void describeGameinfo(Registry& types) {
  types.type<Gameinfo>("Gameinfo").TF_FIELD(lbm).TF_FIELD(Bestresult).TF_OP(Setscoreint).TF_OP(Getscoreint);
}

}  // namespace tf
