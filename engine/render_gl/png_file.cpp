/*
 * Encodes a frame's RGBA bytes as a PNG, rows packed at width × 4 bytes, refusing empty sizes.
 */
#include <stb_image_write.h>

#include "engine/render_gl/frame_pixels.h"

namespace tf {

bool writePng(const FramePixels& frame, const std::string& path) {
  if (frame.width <= 0 || frame.height <= 0) return false;
  return stbi_write_png(path.c_str(), frame.width, frame.height, 4, frame.rgba.data(), frame.width * 4) != 0;
}

}  // namespace tf
