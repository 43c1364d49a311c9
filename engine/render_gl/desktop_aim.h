#pragma once
// What desktop play reads from the world for the mouse and the keys, once per frame before the
// events.
#include "engine/core/math.h"

namespace tf {

class DesktopControls;
class World;

// Tells `controls` what the world shows this frame: whether buttons are up (the mouse goes
// free), the view's size (`window`, in the mouse's units) and field, how far the aim lies, and
// whether the settings wait for a key; a key chosen since the last frame goes to the settings.
void followTheWorld(DesktopControls& controls, World& world, Vec2 window);

// Scene units from the main camera's eye along `direction` (a unit vector in the eye's axes) to
// the nearest collider, kept between kNearestAim and DesktopControls::kAimDistance: where the
// hands aim, so the laser pointers meet on the button under the centre or the cursor and the
// blasters converge on what the crosshair covers.
float desktopAimDistance(World& world, Vec3 direction);
inline constexpr float kNearestAim = 0.5f;  // scene units: never into the hands themselves

// Whether a menu or a panel with buttons is shown: the mouse is then a free cursor.
bool buttonsShown(const World& world);

// The main camera's vertical field of view in degrees (90 without one).
float viewFieldOfView(const World& world);

}  // namespace tf
