#pragma once
// The creature spawner: clones creature templates around the player, on three spawn timers of
// its own and on scene events that the scene data invokes by name. Every clone starts at the
// player's world position plus an offset in world axes, with its template's rotation, and is then
// made a child of `Player`, keeping that world pose. Clones are not tracked afterwards.
//
// Every frame each timer adds the frame time, and a threshold is drawn afresh from its range of
// whole seconds; the timer spawns (and restarts from 0) once it stands at or above the draw:
//   SpawningTime  [10, 20) s  entry 4, offset x [-100, 100),   y [-100, 100), z [300, 700)
//   Startime      [30, 50) s  entry 5, offset x [-700, 700),   y [-300, 300), z [300, 700)
//   SharkSp       [40, 60) s  entry 6, offset x [1500, 1700),  y [200, 500),  z [1500, 2000)
// Ranges are integer draws, lower end included, upper excluded; an offset draws x, then y, then z.
// The spawner ignores the match state: it goes on spawning after game over until time stops.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object_desc.h"

namespace tf {

class GameObject;
class Registry;

class SpawnEvent : public Component {
 public:
  float SpawningTime = 0;             // s, drives entry 4
  float Startime = 0;                 // s, drives entry 5
  float SharkSp = 0;                  // s, drives entry 6
  std::vector<TemplateRef> Objects;   // entries 0-2 and 4-9 are used (scene data)
  Ref<GameObject> Player;             // origin and parent of every clone (scene data)
  std::vector<Ref<GameObject>> pack;  // 0-3: alternative groups; 4, 5: shown by Fon and Cube (scene data)

  void everyFrame() override;

  // Scene events.
  void S1();           // entry 0 at (828, -143, 297)
  void SMech();        // entry 1 at (828, -105, 297)
  void SSharkFlock();  // entry 2 at (1125, -143, -403)
  void Sting();        // entry 7 at x [-1000, -900), y [200, 400), z [300, 500)
  void Whaile();       // entry 8 at x -2000, y [300, 400), z 2000
  void Whaile2();      // entry 9 at x [1200, 1400), y -1000 down to -1199, z [2000, 2500)
  void Pack1();        // shows group 0, then hides 1, 2, 3
  void Pack2();        // shows group 1, then hides 0, 2, 3
  void Pack3();        // shows group 2, then hides 1, 0, 3
  void Pack4();        // shows group 3, then hides 1, 2, 0
  void Fon();          // shows pack entry 4
  void Cube();         // shows pack entry 5

 private:
  // An integer draw from `from` (included) towards `to` (excluded), in either direction.
  struct Span {
    int from, to;
  };
  Vec3 scatter(Span x, Span y, Span z);
  void spawn(size_t entry, Vec3 offset);
  void showGroup(size_t shown, const size_t (&hidden)[3]);
  void show(size_t entry);
};

// Registers SpawnEvent for scene data: names, configured fields, operations.
void describeSpawnEvent(Registry& types);

}  // namespace tf
