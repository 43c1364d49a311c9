#pragma once
// The OpenGL 3.3 core renderer: reads the world once per frame (scene_frame.h) and draws it into
// the framebuffer that is bound. Meshes, textures and programs are made once; the per-frame
// buffers keep their GPU memory across frames and grow only when a frame needs more, so a steady
// frame allocates nothing. Opaque shapes that share a mesh go out in one instanced draw.
//
// Needs a current OpenGL 3.3 core context (OffscreenContext, or the game window's) for its whole
// life, on the thread that made it.
#include <array>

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
  GlRenderer();  // throws std::runtime_error when the context cannot take the renderer
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Reads the world and draws its picture into the bound framebuffer of width × height pixels.
  void draw(World& world, int width, int height);

  // The same in two halves, for pictures drawn more than once a frame (a headset's two eyes):
  // read() takes the world as its main camera sees it for a picture of `aspect`, then each
  // drawView() draws that into the bound framebuffer as seen from `view`. Transparent things
  // keep the main camera's back-to-front order.
  void read(World& world, float aspect);
  void drawView(const EyeView& view, int width, int height);
  // The main camera's own view, as the last read found it.
  EyeView cameraView() const { return {frame_.view, frame_.projection, frame_.eye}; }

  // What the last draw read from the world.
  const SceneFrame& frame() const { return frame_; }
  const FontAtlas& font() const { return font_; }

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

  void makeMeshes();
  void makeTextures();
  void makePrograms();
  void upload();
  void drawShapes(Shape shape, GLsizeiptr firstInstance, GLsizei count);
  void drawTransparent();

  FontAtlas font_;
  SceneFrame frame_;

  GLuint meshBuffer_ = 0, indexBuffer_ = 0;
  std::array<MeshRange, kShapeCount> meshes_{};
  GLuint cornerBuffer_ = 0;  // a unit square's corners, for sprites and rectangles
  StreamBuffer shapeInstances_, sprites_, quads_;
  GLuint shapeVao_ = 0, spriteVao_ = 0, quadVao_ = 0;
  GLuint patternTexture_ = 0, atlasTexture_ = 0;
  GLuint shapeProgram_ = 0, spriteProgram_ = 0, quadProgram_ = 0;

  // Where each list of shape instances starts in shapeInstances_ this frame (instances).
  std::array<GLsizeiptr, kShapeCount> opaqueStart_{}, outlineStart_{};
  GLsizeiptr transparentStart_ = 0;
  EyeView view_;  // of the drawing under way
  glm::mat4 viewProjection_{1};

  struct {
    GLint viewProjection, outline, eye, toLight, fogColor, fogDensity, pattern;
  } shapeUniforms_{};
  struct {
    GLint view, projection, fogColor, fogDensity;
  } spriteUniforms_{};
  struct {
    GLint modelViewProjection, color, atlas;
  } quadUniforms_{};
};

}  // namespace tf
