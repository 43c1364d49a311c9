/*
 * Each Sceneman operation resets the time scale and hands a delayed action to `after`, which
 * counts it in `waiting_` until it runs. `changeAhead` reads those counts over the world's
 * components. SceneLoad and Dont_destroy act at once, without a wait.
 */
#include "menus/scene_flow.h"

#include "engine/core/type_registry.h"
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
  after("Start1", waitTime, [](World& w) { w.loadScene(kGameScene); });
}

void Sceneman::ExitM(float waitTime) {
  after("ExitM", waitTime, [](World& w) { w.loadScene(kMenuScene); });
}

void Sceneman::Exit(float waitTime) {
  after("Exit", waitTime, [](World& w) { w.quit(); });
}

// The count drops before the action runs, so a change being carried out no longer counts as ahead.
// Two clicks within the wait make it 2, and each routine takes off its own.
void Sceneman::after(const char* routine, float waitTime, void (*action)(World&)) {
  ++waiting_;
  startRoutine(routine, waitTime, [this, action] {
    --waiting_;
    action(world());
  });
}

// A removed Sceneman may still hold a count above 0, because its routine will not run to lower it,
// so it is passed over.
bool Sceneman::changeAhead(const World& world) {
  for (Component* c : world.components())
    if (auto* flow = dynamic_cast<Sceneman*>(c); flow && !flow->removed() && flow->waiting_ > 0) return true;
  return false;
}

void SceneLoad::LoadScene(std::string name) { world().loadScene(name); }

void Dont_destroy::onCreate() {
  world().keepAcrossLoads(object());
  // The check runs in the arriving copy's own creation, so the copy goes and the earlier instance
  // stays.
  if (world().activeMoreThan<Dont_destroy>(1)) world().removeNow(object());
}

void describeSceneFlow(Registry& types) {
  types.type<Sceneman>("Sceneman").TF_OP(start).TF_OP(Restart).TF_OP(ClickExitMenuButton).TF_OP(ClickExitButton);
  types.type<SceneLoad>("SceneLoad").TF_OP(LoadScene);
  types.type<Dont_destroy>("Dont_destroy");
}

}  // namespace tf
