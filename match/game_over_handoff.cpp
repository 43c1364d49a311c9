// The game-over hand-off: in the first frame after the match ended, the controller's gate passes
// the finished match on to the rest of the scene, once. Whether it has run is the pause panel's
// GmOver flag, so the panel's buttons stop pausing from the same moment.
#include "engine/core/world.h"
#include "match/in_zone_spawn.h"
#include "menus/pause_panel.h"
#include "menus/scene_flow.h"
#include "scores/test_save_game.h"

namespace tf {

namespace {
constexpr float kFreezeDelay = 2;  // s of game time the panel shows over a running scene
}

void InZoneSpawn::gameOverHandoff() {
  if (pause->GmOver) return;
  Timeset(kFreezeDelay);
  save->SaveCube();
  at(las, 0, "las")->setActive(true);
  at(las, 1, "las")->setActive(true);
  Pause->setActive(true);
  pause->GmOver = true;
}

void InZoneSpawn::Timeset(float waitTime) {
  startRoutine("Timeset", waitTime, [this] {
    // A scene change clicked on the panel meanwhile is waiting out its own two seconds of game
    // time: freezing now would stop that wait for good, and the button would look dead.
    if (!Sceneman::changeAhead(world())) world().time().scale = 0;
  });
}

}  // namespace tf
