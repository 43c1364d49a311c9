#pragma once
namespace tf {
// Registers AudioSource and AudioReverbFilter for scene data. Safe to call again.
void registerAudioTypes();
}  // namespace tf
