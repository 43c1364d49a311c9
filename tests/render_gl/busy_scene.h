/*
 * Fills a caller's world with one fixed scene whose layout comes from loop indices and constants,
 * so repeated builds place the same objects in the same spots. The systems go in first, then the
 * shared materials, then the objects that refer to them. Three local helpers do the repeated work:
 * one registers a material and returns a reference to it, one creates a placed object, and one
 * gives an object a renderer and counts it. The caller gets back the few parts it may want to
 * change or check between frames.
 */
#pragma once
// A stand-in for the game scene at its busiest, until the game's own scenes exist: a sandy floor
// in fog, a ring of creatures (some outlined, some textured), flowers, tinted bubbles, bursts of
// particles, two laser beams, 3D leaderboard rows and the heads-up labels and energy bar in front
// of the camera. Used by the picture tests and the benchmark.
#include <cmath>
#include <memory>
#include <string>

#include "engine/anim/animation_system.h"
#include "engine/anim/particle_system.h"
#include "engine/core/camera.h"
#include "engine/core/world.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/text3d.h"

namespace tf::testing {

// The pointers refer to things the world owns, so they must not be used once the world or those
// objects are gone.
struct BusyScene {
  GameObject* eye = nullptr;  // "CenterEyeAnchor", the main camera
  Text* score = nullptr;
  Image* energy = nullptr;
  // Counts Renderer components only, 135 in all; Text and Text3D objects are not included. The
  // number follows by itself when objects are added through the `renderer` helper, but not when a
  // Renderer is added directly.
  int renderers = 0;
};

// Fills `world` (which should have no systems yet) with the scene and its systems.
inline BusyScene buildBusyScene(World& world) {
  BusyScene scene;
  // This must precede RenderSettings::of below, which throws when the world has no such system.
  world.addSystem(std::make_unique<RenderSettings>());
  useAnimation(world);
  RenderSettings::of(world).fog = {true, {0.05f, 0.28f, 0.38f, 1}, 0.025f};

  const auto material = [&](const std::string& name, std::initializer_list<std::pair<const char*, Color>> colors,
                            bool textured = false) {
    auto m = std::make_shared<Material>();
    m->name = name;
    for (auto& [property, value] : colors) m->setColor(property, value);
    // A textured material is marked by having a "_MainTex" offset at all, even a zero one; no
    // image is named here.
    if (textured) m->setTextureOffset("_MainTex", {0, 0});
    return MaterialRef{&world.assets().add<Material>(name, m), name};
  };
  const MaterialRef sand = material("Sand", {{"_Color", {0.76f, 0.68f, 0.5f, 1}}}, true);
  const MaterialRef coral = material("Coral", {{"_Color", {1, 0.42f, 0.32f, 1}}}, true);
  const MaterialRef jelly = material("Jelly", {{"_Color", {0.7f, 0.35f, 0.95f, 1}}});
  const MaterialRef rim = material("Rim", {{"_OutlineColor", {1, 1, 0.6f, 1}}});
  const MaterialRef stem = material("Stem", {{"_Color", {0.2f, 0.7f, 0.3f, 1}}});
  const MaterialRef petal = material("Petal", {{"_Color", {1, 0.85f, 0.2f, 1}}});
  const MaterialRef bubble = material("Bubble", {{"_TintColor", {0.6f, 0.9f, 1, 0.35f}}});
  const MaterialRef laser = material("Laser", {{"_TintColor", {1, 0.2f, 0.2f, 0.8f}}});
  const MaterialRef spark = material("Spark", {{"_TintColor", {1, 0.8f, 0.4f, 0.9f}}});
  const MaterialRef panel = material("Panel", {{"_Color", {0, 0, 0, 0.45f}}});
  const MaterialRef bar = material("Bar", {{"_Color", {0.2f, 0.95f, 0.5f, 0.9f}}});

  const auto renderer = [&](GameObject& o, Shape shape, Vec3 size, std::initializer_list<MaterialRef> materials) {
    ++scene.renderers;
    return &o.add<Renderer>([&](Renderer& r) {
      r.shape = shape;
      r.size = size;
      r.materials = materials;
    });
  };
  // The position is relative to the parent when there is one, and otherwise a place in the world.
  const auto object = [&](const char* name, Vec3 position, GameObject* parent = nullptr) -> GameObject& {
    GameObject& o = world.createObject(name, parent);
    o.transform().localPosition = position;
    return o;
  };

  GameObject& rig = object("Player", {0, 1.6f, 0});
  scene.eye = &object("CenterEyeAnchor", {0, 0, 0}, &rig);
  scene.eye->add<Camera>([](Camera& c) {
    c.mainCamera = true;
    c.fieldOfView = 70;
  });
  // Tilts the view by 8 degrees about x. Everything parented to the eye, the hands and the
  // display, turns with it.
  scene.eye->transform().localRotation = quatFromEulerDegrees({8, 0, 0});

  renderer(object("Floor", {0, -0.5f, 0}), Shape::Plane, {200, 1, 200}, {sand});

  constexpr int kCreatures = 48;
  for (int i = 0; i < kCreatures; ++i) {
    // A step of 2.4 radians is about 137.5 degrees, so successive creatures don't line up. The
    // distance grows from 6 to 6 + 47 * 0.7 = 38.9 units, which spreads them through the fog from
    // near to far.
    const float angle = static_cast<float>(i) * 2.4f;  // a golden-angle spiral in front of the player
    const float distance = 6 + static_cast<float>(i) * 0.7f;
    GameObject& c =
        object("Creature", {std::sin(angle) * distance * 0.8f, 1 + std::sin(angle * 3), std::cos(angle) * distance});
    c.transform().localRotation = quatFromEulerDegrees({0, static_cast<float>(i) * 37, 20});
    // Every third creature is a capsule with a second material for its outline; the rest alternate
    // between spheres and boxes, so each kind appears 16 times.
    if (i % 3 == 0)
      renderer(c, Shape::Capsule, {0.8f, 1.8f, 0.8f}, {jelly, rim});
    else
      renderer(c, i % 3 == 1 ? Shape::Sphere : Shape::Box, {1.2f, 1.2f, 1.2f}, {coral});
  }
  for (int i = 0; i < 12; ++i) {
    GameObject& flower = object("Flower", {-9 + static_cast<float>(i) * 1.6f, 0, 10 + static_cast<float>(i % 4) * 3});
    renderer(object("Stem", {0, 0.6f, 0}, &flower), Shape::Cylinder, {0.1f, 1.2f, 0.1f}, {stem});
    renderer(object("Head", {0, 1.3f, 0}, &flower), Shape::Cone, {0.5f, 0.4f, 0.5f}, {petal});
  }
  const MaterialRef shot = material("Shot", {{"_Color", {1, 0.95f, 0.7f, 1}}});
  for (int i = 0; i < 40; ++i) {  // two streams of bullets on their way out
    // Integer division puts bullets in pairs, one on each side. Pair 0 sits at x = ±0.25, z = 0.5
    // and pair 19 at x = ±0.06, z = 14.75, so the streams draw together without meeting.
    GameObject& bullet = object("Bullet", {(i % 2 ? 0.25f : -0.25f) * (1 - static_cast<float>(i / 2) / 25), 1.25f,
                                           0.5f + static_cast<float>(i / 2) * 0.75f});
    bullet.tag = "Bullet";
    renderer(bullet, Shape::Sphere, {0.06f, 0.06f, 0.06f}, {shot});
  }
  for (int i = 0; i < 10; ++i)
    renderer(object("Bubble", {-3 + static_cast<float>(i) * 0.7f, 1.2f + static_cast<float>(i % 3) * 0.5f,
                               4 + static_cast<float>(i)}),
             Shape::Sphere, {0.4f, 0.4f, 0.4f}, {bubble});
  for (int i = 0; i < 6; ++i) {
    GameObject& burst = object("HitEffect", {-5 + static_cast<float>(i) * 2, 1.5f, 9});
    // At 60 particles a second living 1.5 seconds, about 90 are alive at once, just under the
    // limit of 100.
    burst.add<ParticleSystem>([](ParticleSystem& p) {
      p.emissionRate = 60;
      p.lifetime = 1.5f;
      p.startSpeed = 1.5f;
      p.maxParticles = 100;
    });
    renderer(burst, Shape::Quad, {0.25f, 0.25f, 0.25f}, {spark});
  }
  for (float side : {-1.0f, 1.0f}) {  // the laser pointers: a beam scaled along z, and its dot
    GameObject& hand = object("Hand", {side * 0.25f, -0.35f, 0.3f}, scene.eye);
    // The line is one unit long and centred at 0.5, so it starts at the hand, and the beam's scale
    // stretches it to z = 12. The dot hangs from the hand instead of the beam, so it sits at that
    // end without being stretched.
    GameObject& beam = object("LaserBeam", {0, 0, 0}, &hand);
    beam.transform().localScale = {1, 1, 12};
    renderer(object("Line", {0, 0, 0.5f}, &beam), Shape::Box, {0.01f, 0.01f, 1}, {laser});
    renderer(object("LaserDot", {0, 0, 12}, &hand), Shape::Sphere, {0.08f, 0.08f, 0.08f}, {laser});
  }
  GameObject& board = object("LeaderBoard", {6, 3, 14});
  board.transform().localRotation = quatFromEulerDegrees({0, 20, 0});
  for (int row = 0; row < 10; ++row) {
    GameObject& r = object("Row", {0, 2 - static_cast<float>(row) * 0.45f, 0}, &board);
    r.transform().localScale = {0.35f, 0.35f, 0.35f};
    r.add<Text3D>([&](Text3D& t) {
      t.text =
          std::to_string(row + 1) + "  Diver" + std::to_string(row * 7 + 3) + "  " + std::to_string(900 - row * 75);
      t.color = {1, 1, 1, 1};
    });
  }

  // The heads-up display, 1.5 units ahead of the eye.
  GameObject& hud = object("Hud", {0, 0.45f, 1.5f}, scene.eye);
  GameObject& back = object("EnergyBack", {0, 0.12f, 0}, &hud);
  back.add<Image>();
  renderer(back, Shape::Quad, {0.62f, 0.07f, 1}, {panel});
  GameObject& energy = object("Energy", {0, 0.12f, 0}, &hud);
  // The fill amount belongs to the Image and the quad to the Renderer on the same object, so the
  // bar needs both.
  scene.energy = &energy.add<Image>([](Image& im) {
    im.type = ImageType::Filled;
    im.fillAmount = 0.65f;
  });
  renderer(energy, Shape::Quad, {0.6f, 0.05f, 1}, {bar});
  // Returns the Text so that a caller can keep it; just the score is kept, for changing later.
  const auto label = [&](const char* name, Vec3 at, const char* text) {
    GameObject& o = object(name, at, &hud);
    o.transform().localScale = {0.07f, 0.07f, 0.07f};
    return &o.add<Text>([&](Text& t) { t.text = text; });
  };
  scene.score = label("PointsText", {-0.45f, 0, 0}, "SCORE: 1234");
  label("KillingText", {0, 0, 0}, "HITS: 7");
  label("GettingText", {0.45f, 0, 0}, "GET: 20 HITS");
  return scene;
}

}  // namespace tf::testing
