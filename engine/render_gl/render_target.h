#pragma once
// An offscreen picture to draw into: a framebuffer object with sRGB colour and depth,
// multisampled when asked, and read back as pixels (sRGB-encoded, as images are). Needs a
// current OpenGL context; bound when made.
#include <epoxy/gl.h>

#include "engine/render_gl/frame_pixels.h"

namespace tf {

class RenderTarget {
 public:
  // `samples` per pixel for smooth edges; 1 draws straight into the picture that is read back.
  // The colour is stored sRGB-encoded (the framebuffer encodes what is drawn), or as written
  // where `srgb` is false (for shaders that encode themselves). Throws std::runtime_error.
  RenderTarget(int width, int height, int samples = 4, bool srgb = true);
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }

  void bind();                  // the draws that follow go into this target
  void read(FramePixels& out);  // waits for the drawing, resolves it and copies it out
  // Resolves the picture into `framebuffer` (0: the window's) of the same size, bound after.
  void resolveInto(GLuint framebuffer);

 private:
  int width_, height_, samples_;
  GLuint drawFramebuffer_ = 0, resolveFramebuffer_ = 0;
  GLuint colour_ = 0, depth_ = 0, resolved_ = 0;
};

}  // namespace tf
