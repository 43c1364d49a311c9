#include "engine/render_gl/scene_frame.h"

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "engine/anim/particle_system.h"
#include "engine/core/camera.h"
#include "engine/core/world.h"
#include "engine/render/creature_shape.h"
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

float linearChannel(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// The water's look: how bright it is looking down and up, how far the view reaches before
// everything has faded into it (shares of the far clip).
constexpr glm::vec2 kWaterShade{0.35f, 1.6f};
constexpr float kFadeStart = 0.2f, kFadeEnd = 0.95f;
// The water's colour along a view is the background's wherever the view rises or falls by less
// than this share of its length (the shaders' waterAlong: below it no shade and no shafts).
constexpr float kLevelRise = 0.3f;
constexpr float kWaveWidth = 0.15f;   // share of the wave's time it takes to brighten
constexpr float kCausticReach = 400;  // scene units above the floor that the caustics light
constexpr float kCreatureReach = 2;   // a creature's bounding sphere over its box's

// The six planes of a view's frustum (inward normals, unit length) from its view-projection.
std::array<glm::vec4, 6> frustumPlanes(const glm::mat4& viewProjection) {
  const glm::mat4 m = glm::transpose(viewProjection);
  std::array<glm::vec4, 6> planes{m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
  for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
  return planes;
}

// Half the diagonal of a shape's box: every shape lies within it.
float boundingRadius(const glm::mat4& model) {
  return 0.5f * std::sqrt(glm::dot(glm::vec3(model[0]), glm::vec3(model[0])) +
                          glm::dot(glm::vec3(model[1]), glm::vec3(model[1])) +
                          glm::dot(glm::vec3(model[2]), glm::vec3(model[2])));
}

// The length of a shape's box's shortest side.
float thinnestSide(const glm::mat4& model) {
  return std::min(
      {glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
}

float srgbChannel(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

// The lowest world height of a shape's box.
float bottomOf(const glm::mat4& model) {
  return model[3].y - 0.5f * (std::abs(model[0].y) + std::abs(model[1].y) + std::abs(model[2].y));
}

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
  bool veil = false;
  bool textured = false;
  bool outlined = false;
  bool softEdges = false;
  glm::vec2 edgeFade{0, 0};  // shares of the width and the height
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
  const auto veil = material->color("_WaterTint");
  if (color) look.color = vec4Of(*color);
  if (tint) {
    look.transparent = true;
    look.color *= vec4Of(*tint);
  }
  if (outline) {
    look.outlined = true;
    look.outline = vec4Of(*outline);
  }
  if (veil && !tint) {
    look.veil = true;
    look.color *= vec4Of(*veil);
  }
  if (const auto fade = material->color("_EdgeFade"); fade && look.transparent) {
    look.softEdges = true;
    look.edgeFade = {std::clamp(fade->r, 1e-3f, 0.5f), std::clamp(fade->g, 1e-3f, 0.5f)};
  }
  look.surface = color || tint || veil || !outline;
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

  void camera(World& world, float aspect, bool cullToView) {
    GameObject* eye = world.mainCamera();
    camera_ = eye;
    const Camera* camera = eye ? eye->get<Camera>() : nullptr;
    const RenderSettings* settings = world.system<RenderSettings>();
    const bool fog = settings && settings->fog.enabled;
    const glm::vec4 background = fog ? vec4Of(settings->fog.color) : vec4Of(kClearColor);
    out_.fogColor = linearColor(background);
    out_.fogDensity = fog ? settings->fog.density : 0;
    out_.clearColor = glm::vec4(glm::vec3(background), 1);
    out_.hasCamera = camera != nullptr;
    if (!camera) return;
    out_.underWater = settings && settings->water.enabled;
    out_.water = {};
    if (out_.underWater) water(settings->water, camera->farClip, world.time().clock);
    const Transform& t = eye->transform();
    out_.eye = t.position();
    out_.view = glm::inverse(glm::translate(glm::mat4(1), out_.eye) * glm::mat4_cast(t.rotation()));
    const float reach = out_.underWater ? viewReach(settings->water, camera->farClip) : camera->farClip;
    out_.projection = glm::perspectiveLH_NO(glm::radians(camera->fieldOfView), aspect, camera->nearClip, reach);
    culling_ = cullToView;
    if (culling_) frustum_ = frustumPlanes(out_.projection * out_.view);
  }

  void renderer(const Renderer& r, uint32_t order) {
    const glm::mat4 model = glm::scale(worldMatrix(r.object().transform()), r.size);
    const float radius = boundingRadius(model);
    if (outOfView(model, radius * (1 + kOutlineShare))) return;
    const float thinnest = thinnestSide(model);
    const size_t materials = std::max<size_t>(r.materials.size(), 1);
    for (size_t i = 0; i < materials; ++i) {
      const Look look = lookOf(materialAt(r, i));
      if (look.outlined)
        out_.outlines[static_cast<size_t>(r.shape)].push_back(
            {model, linearColor(look.outline), {0, 0, 0, thinnest * kOutlineShare}});
      if (!look.surface) continue;
      const ShapeInstance instance{model, linearColor(look.color), {look.offset, 0, 0}};
      if (look.veil) {
        (look.textured ? out_.veilsTextured : out_.veils)[static_cast<size_t>(r.shape)].push_back(instance);
        continue;
      }
      if (!look.transparent) {
        auto& lists = look.textured ? out_.opaqueTextured : nearFloor(model) ? out_.opaqueCaustic : out_.opaque;
        lists[static_cast<size_t>(r.shape)].push_back(instance);
        continue;
      }
      out_.pendingShapes.push_back(instance);
      if (look.softEdges) {
        out_.pendingShapes.back().params.z = look.edgeFade.x;
        out_.pendingShapes.back().params.w = look.edgeFade.y;
      }
      TransparentDraw draw{TransparentDraw::Kind::Shapes,
                           r.shape,
                           static_cast<uint32_t>(out_.pendingShapes.size() - 1),
                           1,
                           look.textured,
                           look.softEdges,
                           seenSmall(model, radius)};
      addTransparent(model, flatAxis(r.shape, model), 0, false, order, draw);
    }
  }

  // A creature's body in place of its renderer's shape.
  void creature(const Renderer& r, const CreatureShape& body) {
    const glm::vec3 up = glm::normalize(glm::vec3(body.up));
    const glm::vec3 forward = glm::normalize(glm::vec3(body.forward));
    const glm::mat4 frame{glm::vec4(glm::cross(up, forward), 0), glm::vec4(up, 0), glm::vec4(forward, 0), {0, 0, 0, 1}};
    const glm::mat4 model = glm::scale(worldMatrix(r.object().transform()), r.size) * frame;
    const float radius = boundingRadius(model);
    if (outOfView(model, radius * kCreatureReach)) return;
    const float thinnest = thinnestSide(model);
    const bool far = seenSmall(model, radius);
    const glm::vec4 swim{body.phase(), body.amplitude, 0, 0};
    const size_t materials = std::max<size_t>(r.materials.size(), 1);
    for (size_t i = 0; i < materials; ++i) {
      const Look look = lookOf(materialAt(r, i));
      if (look.outlined)
        out_.creatureOutlines.push_back(
            {&body,
             {model, linearColor(look.outline), swim + glm::vec4(0, 0, 0, thinnest * kOutlineShare)},
             false,
             far});
      if (look.surface)
        out_.creatures.push_back({&body, {model, linearColor(look.color), swim}, nearFloor(model), far});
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
    const glm::vec4 linear = linearColor(color);
    const float size = (look ? look->size.x : 1.0f) * object.transform().lossyScale().x;
    const uint32_t first = static_cast<uint32_t>(out_.sprites.size());
    const float lifetime = std::max(system.lifetime, 1e-6f);
    for (int i = 0; i < live; ++i) {
      const Particle& p = system.particles()[i];
      const float fade = std::clamp(1 - p.age / lifetime, 0.0f, 1.0f);
      out_.sprites.push_back({p.position, size, {glm::vec3(linear), color.a * fade}});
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
          if (last.kind == draw.kind && last.shape == draw.shape && last.textured == draw.textured &&
              last.softEdges == draw.softEdges && last.far == draw.far && last.first + last.count == draw.first) {
            ++last.count;
            continue;
          }
        }
      }
      out_.transparent.push_back(draw);
    }
  }

 private:
  // Whether a sphere of `radius` about the model's origin spans under kFarAngle of the view.
  bool seenSmall(const glm::mat4& model, float radius) const {
    const float depth = (out_.view * glm::vec4(glm::vec3(model[3]), 1)).z;
    return radius < kFarAngle * depth;
  }

  bool outOfView(const glm::mat4& model, float radius) const {
    if (!culling_) return false;
    const glm::vec4 centre{glm::vec3(model[3]), 1};
    for (const glm::vec4& plane : frustum_)
      if (glm::dot(plane, centre) < -radius) return true;
    return false;
  }

  // How far the view reaches under water: no further than the far fade's end where everything
  // beyond it is the background's colour, that is where the eye is between the floor and the
  // surface, both within kLevelRise of level at that distance (what lies above the surface or
  // below the floor is hidden by them). The farthest slivers of the floor and the surface cost a
  // software rasteriser dearly and show nothing but the background.
  float viewReach(const WaterSettings& w, float farClip) const {
    const float fadeEnd = out_.water.fade.y;
    const float below = out_.eye.y - w.floorHeight, above = w.surfaceHeight - out_.eye.y;
    const bool level = below > 0 && above > 0 && std::max(below, above) < kLevelRise * fadeEnd;
    return level ? std::min(farClip, fadeEnd) : farClip;
  }

  bool nearFloor(const glm::mat4& model) const {
    return out_.underWater && out_.water.depth.w > 0 && bottomOf(model) < out_.water.depth.y + kCausticReach;
  }

  void water(const WaterSettings& w, float farClip, double clock) {
    WaterLook& look = out_.water;
    look.shade = kWaterShade;
    look.fade = {kFadeStart * farClip, kFadeEnd * farClip};
    // The clock wraps every few minutes so that the shaders' sines keep their precision.
    const float time = static_cast<float>(std::fmod(clock, 600.0));
    look.shafts = {w.shafts, time, 0, 0};
    look.depth = {w.surfaceHeight, w.floorHeight, w.absorption, w.caustics};
    const double age = clock - w.waveStart;
    if (w.waveStart >= 0 && age >= 0 && age < WaterSettings::kWaveSeconds) {
      const float share = static_cast<float>(age) / WaterSettings::kWaveSeconds;
      look.wave = {w.waveOrigin, static_cast<float>(age) * WaterSettings::kWaveSpeed};
      look.waveGlow = 0.6f * std::min(share / kWaveWidth, 1.0f) * (1 - share) * (1 - share);
    }
    // The open water level with the eye, which everything fades into towards the horizon.
    const glm::vec3 horizon = glm::vec3(out_.fogColor) * (1 + look.waveGlow);
    out_.clearColor = {srgbChannel(horizon.r), srgbChannel(horizon.g), srgbChannel(horizon.b), 1};
  }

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
  void addTransparent(const glm::mat4& model, int flat, float lift, bool overlay, uint32_t order,
                      TransparentDraw draw) {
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
  bool culling_ = false;
  std::array<glm::vec4, 6> frustum_{};
};

}  // namespace

glm::vec4 linearColor(glm::vec4 srgb) {
  return {linearChannel(srgb.r), linearChannel(srgb.g), linearChannel(srgb.b), srgb.a};
}

void SceneFrame::clear() {
  for (auto& list : opaque) list.clear();
  for (auto& list : opaqueCaustic) list.clear();
  for (auto& list : opaqueTextured) list.clear();
  for (auto& list : veils) list.clear();
  for (auto& list : veilsTextured) list.clear();
  creatures.clear();
  creatureOutlines.clear();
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

void readScene(World& world, const FontAtlas& font, float aspect, SceneFrame& out, bool cullToView) {
  out.clear();
  SceneReader reader(font, out);
  reader.camera(world, aspect, cullToView);
  if (!out.hasCamera) return;
  uint32_t order = 0;
  for (Component* c : world.components()) {
    ++order;
    if (!c->isActiveAndEnabled()) continue;
    if (auto* r = dynamic_cast<Renderer*>(c)) {
      if (isElementLook(r->object())) continue;
      if (const CreatureShape* body = r->object().get<CreatureShape>())
        reader.creature(*r, *body);
      else
        reader.renderer(*r, order);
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
