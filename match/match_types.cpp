#include "match/match_types.h"

#include "engine/anim/particle_system.h"
#include "engine/core/type_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "match/in_zone_spawn.h"
#include "match/spawn_event.h"
#include "match/timed_removal.h"
#include "menus/pause_panel.h"
#include "scores/test_save_game.h"

namespace tf {

void registerMatchTypes() {
  describeInZoneSpawn(registry());
  describeTimedRemoval(registry());
  describeSpawnEvent(registry());
}

}  // namespace tf
