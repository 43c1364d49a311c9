/*
 * Passes the shared registry to the three functions that declare the match components' fields and
 * operations.
 */
#include "match/match_types.h"

#include "engine/core/type_registry.h"
#include "match/in_zone_spawn.h"
#include "match/spawn_event.h"
#include "match/timed_removal.h"

namespace tf {

void registerMatchTypes() {
  describeInZoneSpawn(registry());
  describeTimedRemoval(registry());
  describeSpawnEvent(registry());
}

}  // namespace tf
