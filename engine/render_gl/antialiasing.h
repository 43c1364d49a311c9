#pragma once
// How many samples a pixel the window's picture takes: 4 for smooth edges where the machine
// affords them, else 1. On a software rasteriser (llvmpipe and its kind) every sample is CPU
// time: 4 samples cost about three times the frame there, so "auto" leaves them off; on a GPU
// they are close to free. The player's setting decides where it says "on" or "off".
#include <string_view>

#include "engine/settings/player_settings.h"

namespace tf {

inline constexpr int kSmoothSamples = 4;

// Whether `glRenderer` (the context's GL_RENDERER string) draws on the CPU.
bool isSoftwareRasterizer(std::string_view glRenderer);

int windowSamples(Antialiasing setting, std::string_view glRenderer);

}  // namespace tf
