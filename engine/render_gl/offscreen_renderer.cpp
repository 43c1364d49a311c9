/*
 * Draws a world offscreen and hands the picture back as pixels or a PNG file: capture() builds on
 * render(), and render() on draw().
 */
#include "engine/render_gl/offscreen_renderer.h"

namespace tf {

OffscreenRenderer::OffscreenRenderer(int width, int height, int samples) : target_(width, height, samples) {}

void OffscreenRenderer::draw(World& world) {
  context_.makeCurrent();
  target_.bind();
  renderer_.draw(world, target_.width(), target_.height());
}

const FramePixels& OffscreenRenderer::render(World& world) {
  draw(world);
  target_.read(pixels_);
  // The next render() or capture() overwrites these pixels.
  return pixels_;
}

bool OffscreenRenderer::capture(World& world, const std::string& pngPath) { return writePng(render(world), pngPath); }

}  // namespace tf
