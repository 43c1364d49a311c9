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
  registry()
      .type<InZoneSpawn>("InZoneSpawn")
      .field("Objects", &InZoneSpawn::Objects)
      .field("Player", &InZoneSpawn::Player)
      .field("NumKills", &InZoneSpawn::NumKills)
      .field("k", &InZoneSpawn::k)
      .field("Extensions", &InZoneSpawn::Extensions)
      .field("Part", &InZoneSpawn::Part)
      .field("Supports", &InZoneSpawn::Supports)
      .field("FogFading", &InZoneSpawn::FogFading)
      .field("FadingTime", &InZoneSpawn::FadingTime)
      .field("GettingScores", &InZoneSpawn::GettingScores)
      .field("CurrentPoints", &InZoneSpawn::CurrentPoints)
      .field("WantedPoints", &InZoneSpawn::WantedPoints)
      .field("NewPoint", &InZoneSpawn::NewPoint)
      .field("GettingText", &InZoneSpawn::GettingText)
      .field("KillingText", &InZoneSpawn::KillingText)
      .field("PointsText", &InZoneSpawn::PointsText)
      .field("ShowKilling", &InZoneSpawn::ShowKilling)
      .field("Energy", &InZoneSpawn::Energy)
      .field("Target", &InZoneSpawn::Target)
      .field("Alert", &InZoneSpawn::Alert)
      .field("FadeInPanel", &InZoneSpawn::FadeInPanel)
      .field("EnergyTime", &InZoneSpawn::EnergyTime)
      .field("MaxEnergyTime", &InZoneSpawn::MaxEnergyTime)
      .field("game_over", &InZoneSpawn::game_over)
      .field("Break", &InZoneSpawn::Break)
      .field("SpawnTime", &InZoneSpawn::SpawnTime)
      .field("save", &InZoneSpawn::save)
      .field("las", &InZoneSpawn::las)
      .field("pause", &InZoneSpawn::pause)
      .field("Pause", &InZoneSpawn::Pause);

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
