#pragma once
// A world with an animation system, and clips written inline.
#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_system.h"
#include "tests/testing/scene_fixture.h"

namespace tf {

struct AnimWorld {
  std::unique_ptr<World> world = testing::makeWorld();
  AnimationSystem& system = useAnimation(*world);

  // Adds a clip from the text of a clip file.
  AnimationClipRef clip(const std::string& name, const char* text) {
    AnimationClipLoad load = parseAnimationClip(Json::parse(text), name);
    if (!load.clip) throw std::runtime_error(load.place + ": " + load.error);
    return {&world->assets().add<AnimationClip>(name, load.clip), name};
  }
  // A clip that moves x from 0 to `length` (1 unit per second).
  AnimationClipRef slide(const std::string& name, float length, const char* wrap, float y = 0) {
    const std::string text = R"({"length": )" + std::to_string(length) + R"(, "wrap": ")" + wrap +
                             R"(", "position": [{"time": 0, "value": [0, )" + std::to_string(y) +
                             R"(, 0]}, {"time": )" + std::to_string(length) + R"(, "value": [)" +
                             std::to_string(length) + ", " + std::to_string(y) + ", 0]}]}";
    return clip(name, text.c_str());
  }
  void run(float seconds) { testing::run(*world, static_cast<int>(std::lround(seconds / testing::kFrame))); }
};

}  // namespace tf
