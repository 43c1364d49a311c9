/*
 * Passes registry() to the describe function of each animation component, which registers that
 * type for scene data.
 */
#include "engine/anim/anim_types.h"

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/core/type_registry.h"

namespace tf {

void registerAnimTypes() {
  describeAnimation(registry());
  describeAnimator(registry());
  describeParticleSystem(registry());
}

}  // namespace tf
