#pragma once
namespace tf {
// Registers Animation, Animator and ParticleSystem for scene data. Safe to call again.
void registerAnimTypes();
}  // namespace tf
