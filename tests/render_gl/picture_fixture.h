#pragma once
// A small world seen by a main camera at the origin looking along +z, with helpers to place
// shapes and read the pixel where a world point lands. The offscreen renderer is made once for
// every test that uses the fixture (contexts are slow to make on a software rasteriser).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/camera.h"
#include "engine/core/world.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render_gl/offscreen_renderer.h"
#include "tests/testing/scene_fixture.h"

namespace tf::testing {

inline constexpr Color kRed{1, 0, 0, 1};
inline constexpr Color kGreen{0, 1, 0, 1};
inline constexpr Color kWhite{1, 1, 1, 1};

inline glm::u8vec4 bytes(Color c) {
  return {static_cast<uint8_t>(std::lround(c.r * 255)), static_cast<uint8_t>(std::lround(c.g * 255)),
          static_cast<uint8_t>(std::lround(c.b * 255)), 255};
}
// The largest difference of the colour channels.
inline int difference(glm::u8vec4 a, glm::u8vec4 b) {
  int d = 0;
  for (int i = 0; i < 3; ++i) d = std::max(d, std::abs(int(a[i]) - int(b[i])));
  return d;
}
inline bool isClear(glm::u8vec4 pixel) { return difference(pixel, bytes(kClearColor)) <= 1; }

class PictureTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160, kHeight = 90;

  static void SetUpTestSuite() { picture_ = new OffscreenRenderer(kWidth, kHeight, 1); }
  static void TearDownTestSuite() {
    delete picture_;
    picture_ = nullptr;
  }

  void SetUp() override {
    world = makeWorld();
    world->addSystem(std::make_unique<RenderSettings>());
    eye = &world->createObject("CenterEyeAnchor");
    eye->add<Camera>([](Camera& c) {
      c.mainCamera = true;
      c.fieldOfView = 60;
    });
  }

  RenderSettings& settings() { return RenderSettings::of(*world); }

  // A shared material asset with the given colour properties.
  const Material* material(const std::string& name, std::initializer_list<std::pair<const char*, Color>> colors) {
    auto m = std::make_shared<Material>();
    m->name = name;
    for (auto& [property, value] : colors) m->setColor(property, value);
    return &world->assets().add<Material>(name, m);
  }

  Renderer& shape(const char* name, Shape kind, Vec3 position, std::initializer_list<const Material*> materials,
                  Vec3 size = {1, 1, 1}) {
    GameObject& o = world->createObject(name);
    o.transform().localPosition = position;
    return o.add<Renderer>([&](Renderer& r) {
      r.shape = kind;
      r.size = size;
      for (const Material* m : materials) r.materials.push_back({m, m->name});
    });
  }

  const FramePixels& render() {
    last = &picture_->render(*world);
    return *last;
  }

  // The pixel of the last picture where `point` (world) lands.
  glm::u8vec4 pixelAt(Vec3 point) const {
    const SceneFrame& f = picture_->renderer().frame();
    const glm::vec4 clip = f.projection * f.view * glm::vec4(point, 1);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    const int x = static_cast<int>((ndc.x * 0.5f + 0.5f) * kWidth);
    const int y = static_cast<int>((0.5f - ndc.y * 0.5f) * kHeight);
    return last->at(std::clamp(x, 0, kWidth - 1), std::clamp(y, 0, kHeight - 1));
  }

  static OffscreenRenderer* picture_;
  std::unique_ptr<World> world;
  GameObject* eye = nullptr;
  const FramePixels* last = nullptr;  // the picture of the last render()
};

inline OffscreenRenderer* PictureTest::picture_ = nullptr;

}  // namespace tf::testing
