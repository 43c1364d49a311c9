#pragma once
// Shows a scene object one second of game time after it starts, when the keeper has a best
// result. The test is made once: a new best later in the scene does not show it.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace tf {

class GameObject;
class Registry;
class TestSaveGame;

class CheckScore : public Component {
 public:
  Ref<TestSaveGame> tst;  // the keeper whose best is tested (scene data)
  Ref<GameObject> Best;   // shown when a best exists (scene data)

  void beforeFirstFrame() override;  // starts the routine "wait" of 1 s

 private:
  void showBestIfAny();
};

// Registers CheckScore for scene data: names, configured fields, operations.
void describeCheckScore(Registry& types);

}  // namespace tf
