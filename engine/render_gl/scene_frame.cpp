#include "engine/render_gl/scene_frame.h"

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "engine/anim/particle_system.h"
#include "engine/core/camera.h"
#include "engine/core/world.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/text3d.h"

namespace tf {

namespace {

constexpr float kOutlineShare = 0.04f;  // outline width as a share of the shape's thinnest side
constexpr float kTextLift = 1e-3f;      // scene units: a text sorts this much nearer than its panel
constexpr float kDepthSteps = 1e4f;     // sort keys per scene unit
constexpr float kFlatShare = 0.1f;      // a box this thin for its other sides is a flat panel
constexpr int kNotFlat = -1;
constexpr int kFaceNormal = 2;  // texts and images lie in their object's x-y plane

glm::vec4 vec4Of(Color c) { return {c.r, c.g, c.b, c.a}; }

glm::mat4 localMatrix(const Transform& t) {
  return glm::scale(glm::translate(glm::mat4(1), t.localPosition) * glm::mat4_cast(t.localRotation), t.localScale);
}

glm::mat4 worldMatrix(const Transform& t) {
  return t.parent() ? worldMatrix(*t.parent()) * localMatrix(t) : localMatrix(t);
}

// How one material draws.
struct Look {
  bool surface = true;
  bool transparent = false;
  bool textured = false;
  bool outlined = false;
  glm::vec4 color{1, 1, 1, 1};
  glm::vec4 outline{0, 0, 0, 1};
  Vec2 offset{0, 0};
};

Look lookOf(const Material* material) {
  Look look;
  if (!material) return look;
  const auto color = material->color("_Color");
  const auto tint = material->color("_TintColor");
  const auto outline = material->color("_OutlineColor");
  if (color) look.color = vec4Of(*color);
  if (tint) {
    look.transparent = true;
    look.color *= vec4Of(*tint);
  }
  if (outline) {
    look.outlined = true;
    look.outline = vec4Of(*outline);
  }
  look.surface = color || tint || !outline;
  if (const auto offset = material->textureOffset("_MainTex")) {
    look.textured = true;
    look.offset = *offset;
  }
  return look;
}

// Material `index` as drawn, or nullptr where the renderer has none there.
const Material* materialAt(const Renderer& r, size_t index) {
  if (r.hasOwnCopy(static_cast<int>(index))) return &r.material(static_cast<int>(index));
  return index < r.materials.size() ? r.materials[index].get() : nullptr;
}

// The axis a shape is flat across (its normal), or kNotFlat: quads and planes, and boxes much
// thinner one way than the others (panels).
int flatAxis(Shape shape, const glm::mat4& model) {
  if (shape == Shape::Quad) return 2;
  if (shape == Shape::Plane) return 1;
  if (shape != Shape::Box) return kNotFlat;
  const float side[3] = {glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                         glm::length(glm::vec3(model[2]))};
  const int thinnest = static_cast<int>(std::min_element(side, side + 3) - side);
  for (int axis = 0; axis < 3; ++axis)
    if (axis != thinnest && side[thinnest] > kFlatShare * side[axis]) return kNotFlat;
  return thinnest;
}

// Whether `t` hangs under the main camera: the heads-up display.
bool underCamera(const Transform& t, const GameObject* camera) {
  for (const Transform* up = t.parent(); up; up = up->parent())
    if (&up->object() == camera) return true;
  return false;
}

bool isElementLook(const GameObject& object) {
  return object.get<Text>() || object.get<Text3D>() || object.get<Image>() || object.get<ParticleSystem>();
}

// The colour an element's renderer gives it (white without one).
glm::vec4 elementColor(const Renderer* look) {
  if (!look) return {1, 1, 1, 1};
  const Material* m = materialAt(*look, 0);
  if (!m) return {1, 1, 1, 1};
  glm::vec4 c{1, 1, 1, 1};
  if (const auto color = m->color("_Color")) c *= vec4Of(*color);
  if (const auto tint = m->color("_TintColor")) c *= vec4Of(*tint);
  return c;
}

class SceneReader {
 public:
  SceneReader(const FontAtlas& font, SceneFrame& out) : font_(font), out_(out) {}

  void camera(World& world, float aspect) {
    GameObject* eye = world.mainCamera();
    camera_ = eye;
    const Camera* camera = eye ? eye->get<Camera>() : nullptr;
    const RenderSettings* settings = world.system<RenderSettings>();
    const bool fog = settings && settings->fog.enabled;
    out_.fogColor = fog ? vec4Of(settings->fog.color) : glm::vec4{0, 0, 0, 1};
    out_.fogDensity = fog ? settings->fog.density : 0;
    out_.clearColor = fog ? glm::vec4(glm::vec3(out_.fogColor), 1) : vec4Of(kClearColor);
    out_.hasCamera = camera != nullptr;
    if (!camera) return;
    const Transform& t = eye->transform();
    out_.eye = t.position();
    out_.view = glm::inverse(glm::translate(glm::mat4(1), out_.eye) * glm::mat4_cast(t.rotation()));
    out_.projection =
        glm::perspectiveLH_NO(glm::radians(camera->fieldOfView), aspect, camera->nearClip, camera->farClip);
  }

  void renderer(const Renderer& r, uint32_t order) {
    const glm::mat4 model = glm::scale(worldMatrix(r.object().transform()), r.size);
    const size_t materials = std::max<size_t>(r.materials.size(), 1);
    for (size_t i = 0; i < materials; ++i) {
      const Look look = lookOf(materialAt(r, i));
      const float textured = look.textured ? ShapeInstance::kTextured : 0;
      if (look.outlined) {
        const float thinnest = std::min({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                         glm::length(glm::vec3(model[2]))});
        out_.outlines[static_cast<size_t>(r.shape)].push_back(
            {model, look.outline, {0, 0, ShapeInstance::kUnlit, thinnest * kOutlineShare}});
      }
      if (!look.surface) continue;
      if (!look.transparent) {
        out_.opaque[static_cast<size_t>(r.shape)].push_back({model, look.color, {look.offset, textured, 0}});
        continue;
      }
      out_.pendingShapes.push_back({model, look.color, {look.offset, textured + ShapeInstance::kUnlit, 0}});
      TransparentDraw draw{TransparentDraw::Kind::Shapes, r.shape, static_cast<uint32_t>(out_.pendingShapes.size() - 1), 1};
      addTransparent(model, flatAxis(r.shape, model), 0, false, order, draw);
    }
  }

  void text(const GameObject& object, const std::string& text, glm::vec4 color, uint32_t order) {
    if (text.empty()) return;
    const uint32_t first = static_cast<uint32_t>(out_.quads.size());
    font_.layout(text, out_.quads);
    addQuads(object, color * elementColor(object.get<Renderer>()), first, kTextLift, order);
  }

  void image(const Image& image, uint32_t order) {
    const Renderer* look = image.object().get<Renderer>();
    const Vec2 size = look ? Vec2(look->size) : Vec2{1, 1};
    const float share = image.type == ImageType::Filled ? static_cast<float>(image.fillAmount) : 1.0f;
    if (share <= 0) return;
    const uint32_t first = static_cast<uint32_t>(out_.quads.size());
    const Vec2 solid = font_.solidTexel();
    out_.quads.push_back({{-size.x / 2, -size.y / 2, -size.x / 2 + size.x * share, size.y / 2}, {solid, solid}});
    addQuads(image.object(), elementColor(look), first, 0, order);
  }

  void particles(const ParticleSystem& system, uint32_t order) {
    const int live = system.liveCount();
    if (live == 0) return;
    const GameObject& object = system.object();
    const Renderer* look = object.get<Renderer>();
    const glm::vec4 color = elementColor(look);
    const float size = (look ? look->size.x : 1.0f) * object.transform().lossyScale().x;
    const uint32_t first = static_cast<uint32_t>(out_.sprites.size());
    const float lifetime = std::max(system.lifetime, 1e-6f);
    for (int i = 0; i < live; ++i) {
      const Particle& p = system.particles()[i];
      const float fade = std::clamp(1 - p.age / lifetime, 0.0f, 1.0f);
      out_.sprites.push_back({p.position, size, {glm::vec3(color), color.a * fade}});
    }
    addTransparent(glm::translate(glm::mat4(1), object.transform().position()), kNotFlat, 0, false, order,
                   {TransparentDraw::Kind::Sprites, Shape::Box, first, static_cast<uint32_t>(live)});
  }

  // Sorts the transparent draws back to front and lays tinted shapes out in that order, one run
  // per stretch of the same shape.
  void finish() {
    auto& pending = out_.pending;
    std::sort(pending.begin(), pending.end(), [](const SceneFrame::Pending& a, const SceneFrame::Pending& b) {
      if (a.overlay != b.overlay) return b.overlay;
      return a.depthKey != b.depthKey ? a.depthKey > b.depthKey : a.order < b.order;
    });
    for (const SceneFrame::Pending& p : pending) {
      if (p.overlay && out_.overlayFrom == SceneFrame::kNoOverlay)
        out_.overlayFrom = static_cast<uint32_t>(out_.transparent.size());
      TransparentDraw draw = p.draw;
      if (draw.kind == TransparentDraw::Kind::Shapes) {
        out_.transparentShapes.push_back(out_.pendingShapes[draw.first]);
        draw.first = static_cast<uint32_t>(out_.transparentShapes.size() - 1);
        if (!out_.transparent.empty()) {
          TransparentDraw& last = out_.transparent.back();
          if (last.kind == draw.kind && last.shape == draw.shape && last.first + last.count == draw.first) {
            ++last.count;
            continue;
          }
        }
      }
      out_.transparent.push_back(draw);
    }
  }

 private:
  void addQuads(const GameObject& object, glm::vec4 color, uint32_t first, float lift, uint32_t order) {
    const uint32_t count = static_cast<uint32_t>(out_.quads.size()) - first;
    if (count == 0 || color.a <= 0) {
      out_.quads.resize(first);
      return;
    }
    const glm::mat4 model = worldMatrix(object.transform());
    out_.quadBatches.push_back({model, color, first, count});
    // Only texts and images make up the HUD; shapes under the camera stay in the scene.
    addTransparent(model, kFaceNormal, lift, underCamera(object.transform(), camera_), order,
                   {TransparentDraw::Kind::Quads, Shape::Quad, static_cast<uint32_t>(out_.quadBatches.size() - 1), 1});
  }

  // A flat thing sorts by its distance from the eye along its normal, so that parallel layers
  // (a panel, the texts and images on it) keep their order from every side, wherever on the
  // layer each one's centre lies; anything else by the view depth of its centre.
  void addTransparent(const glm::mat4& model, int flat, float lift, bool overlay, uint32_t order, TransparentDraw draw) {
    const Vec3 centre(model[3]);
    float depth = (out_.view * glm::vec4(centre, 1)).z;
    if (flat != kNotFlat) {
      const glm::vec3 normal = glm::vec3(model[flat]);
      const float length = glm::length(normal);
      if (length > 0) depth = std::abs(glm::dot(centre - out_.eye, normal / length));
    }
    out_.pending.push_back({overlay, static_cast<int64_t>(std::llround((depth - lift) * kDepthSteps)), order, draw});
  }

  const FontAtlas& font_;
  SceneFrame& out_;
  const GameObject* camera_ = nullptr;
};

}  // namespace

void SceneFrame::clear() {
  for (auto& list : opaque) list.clear();
  for (auto& list : outlines) list.clear();
  transparentShapes.clear();
  sprites.clear();
  quads.clear();
  quadBatches.clear();
  transparent.clear();
  overlayFrom = kNoOverlay;
  pending.clear();
  pendingShapes.clear();
}

void readScene(World& world, const FontAtlas& font, float aspect, SceneFrame& out) {
  out.clear();
  SceneReader reader(font, out);
  reader.camera(world, aspect);
  if (!out.hasCamera) return;
  uint32_t order = 0;
  for (Component* c : world.components()) {
    ++order;
    if (!c->isActiveAndEnabled()) continue;
    if (auto* r = dynamic_cast<Renderer*>(c)) {
      if (!isElementLook(r->object())) reader.renderer(*r, order);
    } else if (auto* t = dynamic_cast<Text*>(c)) {
      reader.text(t->object(), t->text, {1, 1, 1, 1}, order);
    } else if (auto* t3 = dynamic_cast<Text3D*>(c)) {
      reader.text(t3->object(), t3->text, vec4Of(t3->color), order);
    } else if (auto* image = dynamic_cast<Image*>(c)) {
      reader.image(*image, order);
    } else if (auto* particles = dynamic_cast<ParticleSystem*>(c)) {
      reader.particles(*particles, order);
    }
  }
  reader.finish();
}

}  // namespace tf
