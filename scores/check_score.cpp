/*
 * Waits out a one-second routine, then switches on `Best` if the keeper's count is above zero.
 */
#include "scores/check_score.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "scores/test_save_game.h"

namespace tf {

void CheckScore::beforeFirstFrame() {
  startRoutine("wait", 1.0f, [this] { showBestIfAny(); });
}

void CheckScore::showBestIfAny() {
  // A count of zero leaves the object as the scene set it.
  if (tst->cubeIntCount > 0) Best->setActive(true);
}

void describeCheckScore(Registry& types) { types.type<CheckScore>("CheckScore").TF_FIELD(tst).TF_FIELD(Best); }

}  // namespace tf
