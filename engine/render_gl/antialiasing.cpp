/*
 * Chooses the window's sample count from the player's setting, and looks at the renderer's name
 * only when that setting is Auto.
 */
#include "engine/render_gl/antialiasing.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tf {

bool isSoftwareRasterizer(std::string_view glRenderer) {
  std::string name(glRenderer);
  // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
  // char can hold.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  // Mesa's llvmpipe, softpipe and swrast, and Google's SwiftShader.
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
    if (name.find(software) != std::string::npos) return true;
  return false;
}

int windowSamples(Antialiasing setting, std::string_view glRenderer) {
  switch (setting) {
    case Antialiasing::On: return kSmoothSamples;
    case Antialiasing::Off: return 1;
    case Antialiasing::Auto: break;
  }
  // A name that matches nothing, even an empty one, counts as a GPU.
  return isSoftwareRasterizer(glRenderer) ? 1 : kSmoothSamples;
}

}  // namespace tf
