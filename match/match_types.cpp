#include "match/match_types.h"

#include "engine/core/type_registry.h"
#include "match/spawn_event.h"
#include "match/timed_removal.h"

namespace tf {

void registerMatchTypes() {
  registry().type<KillTimer>("KillTimer").field("killDelay", &KillTimer::killDelay).field("killTimer", &KillTimer::killTimer);
  registry().type<Destroying>("Destroying").field("TimeDestroy", &Destroying::TimeDestroy);
  registry()
      .type<DestroyingTimer>("DestroyingTimer")
      .field("Time_to_destroy", &DestroyingTimer::Time_to_destroy)
      .field("Seconds", &DestroyingTimer::Seconds);
  registry().type<Setdis>("Setdis").field("Time_to_destroy", &Setdis::Time_to_destroy).field("Seconds", &Setdis::Seconds);

  registry()
      .type<SpawnEvent>("SpawnEvent")
      .field("SpawningTime", &SpawnEvent::SpawningTime)
      .field("Startime", &SpawnEvent::Startime)
      .field("SharkSp", &SpawnEvent::SharkSp)
      .field("Objects", &SpawnEvent::Objects)
      .field("Player", &SpawnEvent::Player)
      .field("pack", &SpawnEvent::pack)
      .op("S1", &SpawnEvent::S1)
      .op("SMech", &SpawnEvent::SMech)
      .op("SSharkFlock", &SpawnEvent::SSharkFlock)
      .op("Sting", &SpawnEvent::Sting)
      .op("Whaile", &SpawnEvent::Whaile)
      .op("Whaile2", &SpawnEvent::Whaile2)
      .op("Pack1", &SpawnEvent::Pack1)
      .op("Pack2", &SpawnEvent::Pack2)
      .op("Pack3", &SpawnEvent::Pack3)
      .op("Pack4", &SpawnEvent::Pack4)
      .op("Fon", &SpawnEvent::Fon)
      .op("Cube", &SpawnEvent::Cube);
}

}  // namespace tf
