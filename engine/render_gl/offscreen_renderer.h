#pragma once
// Pictures of the world without any display: screenshots, the picture tests, the benchmark.
//
//   OffscreenRenderer picture(1280, 720);
//   ... step the world to the moment wanted ...
//   if (!picture.capture(world, "menu.png")) ...   // the frame as the main camera sees it now
//
// Owns its OpenGL context; make one per thread that draws, and keep it for every picture.
#include <string>

#include "engine/render_gl/frame_pixels.h"
#include "engine/render_gl/gl_renderer.h"
#include "engine/render_gl/offscreen_context.h"
#include "engine/render_gl/render_target.h"

namespace tf {

class World;

class OffscreenRenderer {
 public:
  // Throws std::runtime_error when no offscreen context can be made (the reason in the text).
  explicit OffscreenRenderer(int width = 1280, int height = 720, int samples = 4);

  int width() const { return target_.width(); }
  int height() const { return target_.height(); }

  // Draws the world as its main camera sees it now and reads the picture back.
  const FramePixels& render(World& world);
  // Draws without reading back (the picture stays on the GPU); for measuring the drawing alone.
  void draw(World& world);
  // Renders and writes a PNG file; false when the file cannot be written.
  bool capture(World& world, const std::string& pngPath);

  GlRenderer& renderer() { return renderer_; }

 private:
  OffscreenContext context_;  // first in, last out: everything below lives in it
  RenderTarget target_;
  GlRenderer renderer_;
  FramePixels pixels_;
};

}  // namespace tf
