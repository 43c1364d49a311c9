#pragma once
// A headless game scene for the weapons and targets: real physics, scripted controllers, recorded
// sounds, animation, and the player's rig of camera and two blasters. Tests add their targets as
// JSON objects and fire at them.
//
// The rig: "CenterEyeAnchor" at the origin (the main camera, with a reverb filter and a match
// controller that is switched off, so the kill reports stay as the targets wrote them),
// "LeftHand" (Shooting) at x = -2 and "RightHand" (Shooting1) at x = +2, both looking along +z
// with their muzzles 1 unit ahead. Bullets ("Bullet") leave "Spark" where they strike a solid;
// targets use "Puff" as their hit effect.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/headless_audio.h"
#include "engine/core/world.h"
#include "engine/input/input_backend.h"
#include "match/in_zone_spawn.h"
#include "tests/testing/scene_fixture.h"

namespace tf {

struct CombatScene {
  struct Clone {
    int64_t frame;
    std::string templateName;
    Vec3 position;
  };

  struct ColorWrite {
    int64_t frame;
    Color color;
    bool operator==(const ColorWrite&) const = default;
  };

  CombatScene();

  // Opens the rig with `objects` (JSON objects, comma separated) beside it. With
  // `controllerFields` the match controller runs, configured with them.
  void open(std::string_view objects = "", const Json* controllerFields = nullptr);
  GameObject& object(std::string_view path) const;  // fails the test when absent
  bool exists(std::string_view path) const { return world->findPath(path) != nullptr; }
  InZoneSpawn& match() const;

  void pull(Hand hand, float value) { input->state.indexTrigger[static_cast<int>(hand)] = value; }
  void run(int frames) { testing::run(*world, frames); }
  int64_t frame() const { return world->time().frame; }  // the frame the next step runs

  int count(std::string_view templateName) const;
  std::vector<const Clone*> clonesOf(std::string_view templateName) const;
  // Clips played once on the object at `path`, in order.
  std::vector<std::string> sounds(std::string_view path) const;
  // The colours written to `property` of the renderer at `path`, with their frames.
  std::vector<ColorWrite> colors(std::string_view path, std::string_view property) const;
  // The frame in which the object at `path` was removed, or -1.
  int64_t removedIn(std::string_view path) const;

  std::unique_ptr<World> world = testing::makeWorld();
  ScriptedInput* input = nullptr;
  HeadlessAudio* audio = nullptr;
  std::vector<Clone> clones;
  std::vector<std::pair<int64_t, std::string>> removals;
  struct Pulse {
    int64_t frame;
    std::string hand;
    float amplitude;
    bool operator==(const Pulse&) const = default;
  };
  std::vector<Pulse> pulses;  // haptic pulses, in order
  struct PropertyWrite {
    std::string object, property;
    ColorWrite write;
  };
  std::vector<PropertyWrite> colorWrites;
};

inline std::ostream& operator<<(std::ostream& out, const CombatScene::ColorWrite& w) {
  return out << w.frame << ": " << w.color.r << " " << w.color.g << " " << w.color.b << " " << w.color.a;
}

inline void expectNear(Vec3 actual, Vec3 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace tf
