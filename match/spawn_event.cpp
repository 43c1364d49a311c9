/*
 * Turns elapsed time and scene events into clones placed around the player, and switches groups of
 * objects on and off. Timer branches and event handlers both end in spawn, which looks the
 * template up in Objects and hands it to spawnNear; where a position varies, scatter draws it
 * first, from the same random source as the timer thresholds. The pack handlers change active
 * flags and share no state with the timers.
 */
#include "match/spawn_event.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "match/spawn_near.h"

namespace tf {

void SpawnEvent::everyFrame() {
  Random& random = world().random();
  const float dt = world().time().delta;
  SpawningTime += dt;
  Startime += dt;
  SharkSp += dt;

  // Redrawing each frame makes early spawns likelier: at 12.5 s the draws 10, 11 and 12 out of ten
  // possible ones spawn. The highest draw is 19, so the first frame at or past 19 s spawns for
  // certain.
  if (SpawningTime >= static_cast<float>(random.range(10, 20))) {
    spawn(4, scatter({-100, 100}, {-100, 100}, {300, 700}));
    SpawningTime = 0;
  }
  if (Startime >= static_cast<float>(random.range(30, 50))) {
    spawn(5, scatter({-700, 700}, {-300, 300}, {300, 700}));
    Startime = 0;
  }
  if (SharkSp >= static_cast<float>(random.range(40, 60))) {
    spawn(6, scatter({1500, 1700}, {200, 500}, {1500, 2000}));
    SharkSp = 0;
  }
}

void SpawnEvent::S1() { spawn(0, {828, -143, 297}); }
void SpawnEvent::SMech() { spawn(1, {828, -105, 297}); }
void SpawnEvent::SSharkFlock() { spawn(2, {1125, -143, -403}); }
void SpawnEvent::Sting() { spawn(7, scatter({-1000, -900}, {200, 400}, {300, 500})); }
// x and z are draws with equal bounds, which yield the bound.
void SpawnEvent::Whaile() { spawn(8, scatter({-2000, -2000}, {300, 400}, {2000, 2000})); }
// y is drawn from -1000 towards -1200: -1000 can occur, -1200 cannot.
void SpawnEvent::Whaile2() { spawn(9, scatter({1200, 1400}, {-1000, -1200}, {2000, 2500})); }

void SpawnEvent::Pack1() { showGroup(0, {1, 2, 3}); }
void SpawnEvent::Pack2() { showGroup(1, {0, 2, 3}); }
void SpawnEvent::Pack3() { showGroup(2, {1, 0, 3}); }
void SpawnEvent::Pack4() { showGroup(3, {1, 2, 0}); }
void SpawnEvent::Fon() { show(4); }
void SpawnEvent::Cube() { show(5); }

// Separate statements fix the draw order, which C++ leaves open for function arguments; swapping
// them would give other positions for the same random sequence.
Vec3 SpawnEvent::scatter(Span x, Span y, Span z) {
  Random& random = world().random();
  Vec3 offset;
  offset.x = static_cast<float>(random.range(x.from, x.to));
  offset.y = static_cast<float>(random.range(y.from, y.to));
  offset.z = static_cast<float>(random.range(z.from, z.to));
  return offset;
}

void SpawnEvent::spawn(size_t entry, Vec3 offset) {
  const Template& source = at(Objects, entry, "Objects").require();
  spawnNear(*Player, source, offset);
}

// Entries 4 and 5 stay as they are, since no caller lists them. A list of more than three entries
// does not compile, but a shorter one would be filled up with 0 and hide group 0 as well.
void SpawnEvent::showGroup(size_t shown, const size_t (&hidden)[3]) {
  show(shown);
  for (size_t entry : hidden) at(pack, entry, "pack")->setActive(false);
}

void SpawnEvent::show(size_t entry) { at(pack, entry, "pack")->setActive(true); }

void describeSpawnEvent(Registry& types) {
  types.type<SpawnEvent>("SpawnEvent")
      .TF_FIELD(SpawningTime)
      .TF_FIELD(Startime)
      .TF_FIELD(SharkSp)
      .TF_FIELD(Objects)
      .TF_FIELD(Player)
      .TF_FIELD(pack)
      .TF_OP(S1)
      .TF_OP(SMech)
      .TF_OP(SSharkFlock)
      .TF_OP(Sting)
      .TF_OP(Whaile)
      .TF_OP(Whaile2)
      .TF_OP(Pack1)
      .TF_OP(Pack2)
      .TF_OP(Pack3)
      .TF_OP(Pack4)
      .TF_OP(Fon)
      .TF_OP(Cube);
}

}  // namespace tf
