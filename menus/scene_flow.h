#pragma once
// Changing scenes and leaving the game, reached from pointer buttons' event hooks.
//
// Sceneman's operations each set the time scale to 1 at once (so the wait also runs out from a
// paused or frozen match), then act two seconds of game time later; every click starts its own
// routine, and a routine whose object is gone by then does nothing.
#include "engine/core/component.h"

namespace tf {

class Registry;

class Sceneman : public Component {
 public:
  static constexpr float kWait = 2;  // s of game time

  void start();                // load the game scene (build index 1)
  void Restart();              // the same
  void ClickExitMenuButton();  // load the menu scene (build index 0)
  void ClickExitButton();      // quit the application

  // Whether a change asked for through any Sceneman of the world is still waiting out its wait.
  // The game-over freeze gives way to it, so a click on the panel in the freeze's two seconds
  // still completes.
  static bool changeAhead(const World& world);

 private:
  void Start1(float waitTime);
  void ExitM(float waitTime);
  void Exit(float waitTime);
  void after(const char* routine, float waitTime, void (*action)(World&));

  int waiting_ = 0;  // routines started and not yet acted
};

// Loads a scene of the build list by its name, replacing the open scenes. A name is never a path:
// one that is not in the build list is logged and nothing loads.
class SceneLoad : public Component {
 public:
  void LoadScene(std::string name);
};

// Keeps exactly one instance of its object across scene loads: the first survives every change,
// a copy that arrives with a newly loaded scene removes itself at once.
class Dont_destroy : public Component {
 public:
  void onCreate() override;
};

// Registers Sceneman, SceneLoad and Dont_destroy for scene data: names, configured fields,
// operations.
void describeSceneFlow(Registry& types);

}  // namespace tf
