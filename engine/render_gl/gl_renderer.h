#pragma once
// The OpenGL 3.3 core renderer: reads the world once per frame (scene_frame.h) and draws it into
// the framebuffer that is bound. Meshes, textures and programs are made once; the per-frame
// buffers keep their GPU memory across frames and grow only when a frame needs more, so a steady
// frame allocates nothing. Opaque shapes that share a mesh go out in one instanced draw, and so
// do creatures of one kind; a creature kind's mesh is made the first time one is drawn.
//
// Made for a software rasteriser (llvmpipe) as much as for a GPU: every pixel costs CPU time, so
// each draw uses the cheapest program variant that does what it needs, light and fog are worked
// out per vertex (and so is the sRGB encoding of opaque shapes, which are written as they are),
// and the textures are read without mipmaps (they are only ever magnified).
//
// Needs a current OpenGL 3.3 core context (OffscreenContext, or the game window's) for its whole
// life, on the thread that made it.
#include <array>
#include <utility>
#include <vector>

#include <epoxy/gl.h>

#include "engine/render_gl/font_atlas.h"
#include "engine/render_gl/scene_frame.h"

namespace tf {

class World;

// Where a picture is seen from: the view and projection matrices and the eye in the world.
struct EyeView {
  glm::mat4 view{1}, projection{1};
  Vec3 eye{0, 0, 0};
};

class GlRenderer {
 public:
  // Takes the framebuffer bound now as the kind it will draw into: one that stores sRGB does
  // the encoding, else the shaders do. Throws std::runtime_error when the context cannot take
  // the renderer.
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Reads the world and draws its picture into the bound framebuffer of width × height pixels.
  void draw(World& world, int width, int height);

  // The same in two halves, for pictures drawn more than once a frame (a headset's two eyes):
  // read() takes the world as its main camera sees it for a picture of `aspect`, then each
  // drawView() draws that into the bound framebuffer as seen from `view`. Transparent things
  // keep the main camera's back-to-front order; nothing is left out for lying outside the
  // camera's view, which the eyes' need not match (draw() leaves those out).
  void read(World& world, float aspect) { read(world, aspect, false); }
  void drawView(const EyeView& view, int width, int height);
  // The main camera's own view, as the last read found it.
  EyeView cameraView() const { return {frame_.view, frame_.projection, frame_.eye}; }

  // What the last draw read from the world.
  const SceneFrame& frame() const { return frame_; }
  const FontAtlas& font() const { return font_; }
  // Whether the framebuffer it was made on stores sRGB (else its shaders encode).
  bool framebufferEncodes() const { return srgbFramebuffer_; }

 private:
  struct MeshRange {
    GLint baseVertex = 0;
    GLsizei firstIndex = 0;
    GLsizei indexCount = 0;
  };
  // A vertex buffer rewritten every frame; its GPU memory only grows.
  struct StreamBuffer {
    GLuint buffer = 0;
    GLsizeiptr capacity = 0;
    void reserve(GLsizeiptr bytes);
  };

  // The uniforms of the water, which every program that fogs shares.
  struct WaterUniforms {
    GLint fogColor, fogDensity, shade, fade, shafts, wave, waveGlow;
    void locate(GLuint program);
    void set(const SceneFrame& frame) const;
  };
  struct ShapeProgram {
    GLuint program = 0;
    GLint viewProjection, outline, swim, pulse, eye, lit, veil, pattern, caustics, causticShift, causticScale;
    GLint toLight, key, ambientUp, ambientDown, rim, depth;
    WaterUniforms water;
  };
  // Flags, added up. kPatternPerVertex reads the pattern per vertex instead of per pixel: for
  // the finely meshed plane, whose pattern is stretched over hundreds of pixels a texel.
  // kSoftEdges fades a tint out towards its edges and edge-on ("_EdgeFade"). kOpaque draws
  // without blending and writes its colour encoded, into a framebuffer that stores it as written.
  enum ShapeVariant {
    kTinted = 0,
    kLit = 1,
    kTextured = 2,
    kCaustics = 4,
    kPatternPerVertex = 8,
    kSoftEdges = 16,
    kOpaque = 32
  };

  void read(World& world, float aspect, bool cullToView);
  void makeMeshes();
  void makeTextures();
  void makePrograms();
  void uploadMeshes();
  size_t creatureMesh(const CreatureBody& body, Detail detail);  // its index in creatureMeshes_
  void upload();
  const ShapeProgram& useShapes(int variant);
  void drawMesh(const MeshRange& mesh, GLsizeiptr firstInstance, GLsizei count);
  void drawShapes(Shape shape, GLsizeiptr firstInstance, GLsizei count, Detail detail = Detail::Near);
  void drawTextured(int variant, const std::array<std::vector<ShapeInstance>, kShapeCount>& lists,
                    const std::array<GLsizeiptr, kShapeCount>& starts, float veil);
  void drawCreatures(bool outlines);
  void drawVeils();
  void drawTransparent();

  FontAtlas font_;
  SceneFrame frame_;
  bool srgbFramebuffer_ = false;  // the framebuffer encodes; else the shaders do

  GLuint meshBuffer_ = 0, indexBuffer_ = 0;
  std::vector<MeshVertex> meshVertices_;  // every mesh, as on the GPU
  std::vector<uint32_t> meshIndices_;
  std::array<MeshRange, kShapeCount> meshes_{}, farMeshes_{};  // by shape
  struct CreatureMesh {
    CreatureBody body;
    Detail detail;
    MeshRange range;
  };
  std::vector<CreatureMesh> creatureMeshes_;
  // This frame's creature instances, runs of one kind: where each run starts in shapeInstances_.
  struct CreatureRun {
    size_t mesh;  // in creatureMeshes_
    SwimStyle swim;
    float waves;
    bool caustics;
    GLsizeiptr first;
    GLsizei count;
  };
  std::vector<CreatureRun> creatureRuns_, creatureOutlineRuns_;
  std::vector<ShapeInstance> creatureScratch_;
  // (kind, draw) for each creature draw, sorted; kept for its capacity.
  std::vector<std::pair<size_t, size_t>> creatureOrder_;
  GLuint cornerBuffer_ = 0;  // a unit square's corners, for sprites and rectangles
  StreamBuffer shapeInstances_, sprites_, quads_;
  GLuint shapeVao_ = 0, spriteVao_ = 0, quadVao_ = 0;
  GLuint patternTexture_ = 0, atlasTexture_ = 0, causticTexture_ = 0;
  std::array<ShapeProgram, 64> shapePrograms_{};  // by ShapeVariant, those that are used
  GLuint spriteProgram_ = 0, quadProgram_ = 0;

  // Where each list of shape instances starts in shapeInstances_ this frame (instances).
  std::array<GLsizeiptr, kShapeCount> opaqueStart_{}, causticStart_{}, texturedStart_{}, veilStart_{},
      veilTexturedStart_{}, outlineStart_{};
  GLsizeiptr transparentStart_ = 0;
  EyeView view_;  // of the drawing under way
  glm::mat4 viewProjection_{1};
  int currentShapes_ = -1;  // the shape variant in use, -1 for none

  struct {
    GLint view, projection, eye;
    WaterUniforms water;
  } spriteUniforms_{};
  struct {
    GLint modelViewProjection, color, atlas;
  } quadUniforms_{};
};

}  // namespace tf
