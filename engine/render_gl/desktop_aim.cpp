/*
 * Carries one frame's state between the world and the desktop controls. The view goes in first,
 * the aim distance is then measured along the direction that view gives, and a chosen key goes out
 * to the settings before they are asked whether they still wait.
 */
#include "engine/render_gl/desktop_aim.h"

#include <algorithm>

#include "engine/core/camera.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/render_gl/desktop_controls.h"
#include "engine/settings/settings.h"
#include "engine/ui/button.h"

namespace tf {

void followTheWorld(DesktopControls& controls, World& world, Vec2 window) {
  controls.showButtons(buttonsShown(world));
  controls.setView(window, viewFieldOfView(world));
  // aimDirection() depends on the two calls above: capture, view size and field.
  controls.setAimDistance(desktopAimDistance(world, controls.aimDirection()));
  Settings* settings = world.system<Settings>();
  // The key is taken even without settings, so it is dropped then.
  if (const std::optional<std::string> key = controls.takeChosenKey(); key && settings) {
    if (key->empty())
      settings->cancelAwaitedKey();
    else
      settings->bindAwaitedKey(*key);
  }
  controls.chooseKey(settings && settings->awaitedKey());
}

float desktopAimDistance(World& world, Vec3 direction) {
  const GameObject* eye = world.mainCamera();
  PhysicsWorld* physics = world.system<PhysicsWorld>();
  if (!eye || !physics) return DesktopControls::kAimDistance;
  const Transform& view = eye->transform();
  // A hit at 0.2 gives 0.5; a miss gives the full 15.
  const auto hit = physics->raycast(view.position(), view.rotation() * direction, DesktopControls::kAimDistance);
  return hit ? std::max(hit->distance, kNearestAim) : DesktopControls::kAimDistance;
}

bool buttonsShown(const World& world) { return world.countActive<Button>() > 0; }

float viewFieldOfView(const World& world) {
  const GameObject* eye = world.mainCamera();
  const Camera* camera = eye ? eye->get<Camera>() : nullptr;
  return camera ? camera->fieldOfView : 90;
}

}  // namespace tf
