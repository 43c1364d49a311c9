#include "scores/gameinfo.h"

#include "scores/leader_board_man.h"

namespace tf {

void Gameinfo::Setscoreint() { lbm->SubmitScore(kMatchScoreBoard, Bestresult); }

void Gameinfo::Getscoreint() { lbm->GetLeaderboardData(kMatchScoreBoard); }

}  // namespace tf
