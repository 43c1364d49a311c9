#pragma once
// One frame of the picture as plain data, read from the world in a single pass over its
// components (readScene), then handed to the GPU (gl_renderer.h). Keeping the two apart lets the
// reading be tested and measured without a GPU.
//
// What is drawn, and how the scene says it:
//   - A Renderer (shown while it is active and enabled) draws its shape once per material.
//     "_Color" makes an opaque, lit surface of that colour; "_TintColor" a transparent, unlit one
//     (tint × "_Color"); "_OutlineColor" an outline around the shape; a material with none of
//     them a plain white surface. "_WaterTint" is a tint over the water itself, for what only
//     water lies behind (the sea's surface seen from below): it blends with the water's colour
//     along the view instead of with the picture, so it draws with the opaque shapes, at the
//     price of a blend it does not need. "_MainTex" lays the pattern texture over the surface, moved by
//     its offset (in texture repeats). "_EdgeFade" softens a transparent surface towards the
//     edges of its texture square (r: the share of its width over which each side fades, g: of
//     its height, each end) and as it turns edge-on to the view: a shaft of light, not a board.
//     A renderer without materials draws white.
//   - Text and Text3D write their text in their object's x-y plane, centred on the object, read
//     from the side their forward axis points away from; one em is one unit of the object.
//   - An Image is a rectangle in the same plane, 1 × 1 units, cut from the left to its fill
//     amount when it is a filled image.
//   - A ParticleSystem's live particles are camera-facing round sprites, 1 unit across and
//     fading out over their lifetime.
//   - On an object with a text, an image or a particle system, a Renderer is that element's
//     look rather than a shape of its own: its first material's "_Color" × "_TintColor" colours
//     it, and its size gives the rectangle of an image (x, y) and the particles' width (x).
//   - A Renderer beside a CreatureShape draws that creature's mesh instead of its shape, in its
//     materials' colours (opaque, lit) and outlines.
//   - The main camera looks from its object along +z; the scene fog (exponential squared)
//     blends shapes and particles towards its colour with distance, and the background is the
//     fog colour while there is fog. Under water (render_settings.h) the water's own colour,
//     shafts and far fade take the fog's place, and the view ends at the far fade's end where
//     all beyond it would show the background's colour anyway (the eye between the floor and
//     the surface, both near enough level at that distance).
//   - Shapes and creatures whose bounding sphere lies wholly outside the view are not drawn (a
//     creature's sphere is twice its box's, for fins, tentacles and the swim beyond it). Creatures
//     and tinted shapes whose sphere spans under kFarAngle of the view draw coarser meshes.
//   - Opaque shapes first, batched by shape; then everything transparent (tinted shapes,
//     particles, images, texts) from back to front. Flat things (quads, planes, panel-thin
//     boxes, texts, images) sort by their distance along their normal, so a text always comes
//     just after the panel it lies on, from whatever side the panel is seen.
//   - Texts and images under the main camera are its heads-up display: drawn last, back to front
//     among themselves, over the whole scene (a blaster or a creature nearer than the HUD does
//     not hide it). Shapes and particles under the camera stay in the scene.
//   - Shapes and particles are lit and fogged in linear light: the frame holds their colours
//     linear (texts' and images' as the scene gives them, for the renderer to turn linear where
//     its framebuffer stores sRGB).
#include <array>
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/core/math.h"
#include "engine/render/creature_shape.h"
#include "engine/render_gl/font_atlas.h"
#include "engine/render_gl/shape_mesh.h"

namespace tf {

class World;

// Radians across (of the bounding sphere's radius over its distance) below which creatures and
// tinted shapes take coarse meshes: about a dozen pixels of a 720-pixel, 90° view.
inline constexpr float kFarAngle = 0.025f;

// The background without fog: deep water.
inline constexpr Color kClearColor{0.02f, 0.07f, 0.13f, 1};

// One shape drawn with one material: the layout of the GPU's per-instance data.
struct ShapeInstance {
  glm::mat4 model;
  glm::vec4 color;  // linear
  // Texture offset x, y (repeats) or swim phase (radians), amplitude; then the outline width
  // (scene units) for outlines, or the edge fade's shares (z: sides, w: ends) for soft edges.
  glm::vec4 params;
};

// A creature's mesh drawn with one material: `model` takes the mesh's own frame into the world.
struct CreatureDraw {
  const CreatureShape* body;  // which mesh and how it swims; valid until the world next steps
  ShapeInstance instance;
  bool caustics = false;  // near enough the floor for them
  bool far = false;       // small enough on the screen for the coarse mesh (Detail::Far)
};

// How the water looks this frame: the uniforms of the water in the shaders.
struct WaterLook {
  glm::vec2 shade{1, 1};         // the water's brightness looking down, looking up
  glm::vec2 fade{1e30f, 1e30f};  // scene units: the far fade's start and end
  glm::vec4 shafts{0, 0, 0, 0};  // brightness, time (s)
  glm::vec4 wave{0, 0, 0, -1};   // origin, radius (negative: none)
  float waveGlow = 0;
  glm::vec4 depth{0, 0, 0, 0};  // surface height, floor height, absorption, caustics
};

struct Sprite {
  Vec3 position;  // world
  float size;     // scene units across
  glm::vec4 color;
};

// One text or image: its glyph rectangles (em units of its plane) and where the plane stands.
struct QuadBatch {
  glm::mat4 model;
  glm::vec4 color;
  uint32_t first = 0, count = 0;  // into SceneFrame::quads
};

struct TransparentDraw {
  enum class Kind : uint8_t { Shapes, Sprites, Quads };
  Kind kind = Kind::Shapes;
  Shape shape = Shape::Box;       // Shapes
  uint32_t first = 0, count = 0;  // Shapes: into transparentShapes; Sprites: into sprites; Quads: the batch
  bool textured = false;          // Shapes
  bool softEdges = false;         // Shapes: with "_EdgeFade"
  bool far = false;               // Shapes: small enough on the screen for the coarse mesh
};

struct SceneFrame {
  bool hasCamera = false;
  glm::mat4 view{1}, projection{1};
  Vec3 eye{0, 0, 0};
  glm::vec4 clearColor{0, 0, 0, 1};
  glm::vec4 fogColor{0, 0, 0, 1};  // linear
  float fogDensity = 0;            // per scene unit; 0 without fog
  bool underWater = false;
  WaterLook water;

  std::array<std::vector<ShapeInstance>, kShapeCount> opaque;          // by shape, untextured
  std::array<std::vector<ShapeInstance>, kShapeCount> opaqueCaustic;   // by shape, near the floor
  std::array<std::vector<ShapeInstance>, kShapeCount> opaqueTextured;  // by shape
  std::array<std::vector<ShapeInstance>, kShapeCount> veils;           // by shape, "_WaterTint", untextured
  std::array<std::vector<ShapeInstance>, kShapeCount> veilsTextured;   // by shape
  std::array<std::vector<ShapeInstance>, kShapeCount> outlines;        // by shape
  std::vector<CreatureDraw> creatures, creatureOutlines;
  std::vector<ShapeInstance> transparentShapes;  // in drawing order
  std::vector<Sprite> sprites;
  std::vector<GlyphQuad> quads;
  std::vector<QuadBatch> quadBatches;
  std::vector<TransparentDraw> transparent;  // back to front; the HUD's from overlayFrom on
  static constexpr uint32_t kNoOverlay = UINT32_MAX;
  uint32_t overlayFrom = kNoOverlay;  // index into transparent of the first HUD draw

  // The particles' list starts at a size no scene of the game's reaches (its systems' pools add
  // up to about a thousand, a few kill bursts included), so a burst mid-match grows nothing.
  static constexpr size_t kSpritesReserved = 4096;
  SceneFrame() { sprites.reserve(kSpritesReserved); }

  // Empties every list but keeps its memory, so that steady frames allocate nothing.
  void clear();

  // Working lists of readScene.
  struct Pending {
    bool overlay;      // the HUD's: after the scene's
    int64_t depthKey;  // view depth in 0.1 mm steps
    uint32_t order;    // creation order breaks ties
    TransparentDraw draw;
  };
  std::vector<Pending> pending;
  std::vector<ShapeInstance> pendingShapes;
};

// sRGB-encoded colour to linear light (alpha as it is).
glm::vec4 linearColor(glm::vec4 srgb);

// Reads what the world shows through its main camera, for a picture of `aspect` (width / height).
// With `cullToView`, shapes and creatures wholly outside the camera's view are left out (their
// vertices would cost the frame's thread for nothing); pictures drawn from other views of the
// same reading (a headset's eyes) read without it.
void readScene(World& world, const FontAtlas& font, float aspect, SceneFrame& out, bool cullToView = true);

}  // namespace tf
