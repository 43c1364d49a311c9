#include "menus/scene_flow.h"

#include "engine/core/world.h"

namespace tf {

namespace {
constexpr int kMenuScene = 0;
constexpr int kGameScene = 1;
}  // namespace

void Sceneman::start() {
  world().time().scale = 1;
  Start1(kWait);
}

void Sceneman::Restart() {
  world().time().scale = 1;
  Start1(kWait);
}

void Sceneman::ClickExitMenuButton() {
  world().time().scale = 1;
  ExitM(kWait);
}

void Sceneman::ClickExitButton() {
  world().time().scale = 1;
  Exit(kWait);
}

void Sceneman::Start1(float waitTime) {
  startRoutine("Start1", waitTime, [this] { world().loadScene(kGameScene); });
}

void Sceneman::ExitM(float waitTime) {
  startRoutine("ExitM", waitTime, [this] { world().loadScene(kMenuScene); });
}

void Sceneman::Exit(float waitTime) {
  startRoutine("Exit", waitTime, [this] { world().quit(); });
}

void SceneLoad::LoadScene(std::string name) { world().loadScene(name); }

void Dont_destroy::onCreate() {
  world().keepAcrossLoads(object());
  if (world().countActive<Dont_destroy>() > 1) world().removeNow(object());
}

}  // namespace tf
