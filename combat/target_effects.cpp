/*
 * Helpers that act on the component or camera object handed to them and keep no state of their own
 * between calls.
 */
#include "combat/target_effects.h"

#include <cstdint>

#include "engine/audio/audio_reverb_filter.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_error.h"
#include "engine/core/world.h"
#include "engine/input/input_state.h"

namespace tf {

void playRandomClip(Component& owner, const std::vector<AudioClipRef>& clips, const char* field) {
  const int pick = owner.world().random().index(static_cast<int>(clips.size()));
  const AudioClipRef& clip = at(clips, static_cast<size_t>(pick), field);
  owner.object().require<AudioSource>().playOneShot(clip, 1);
}

int killPoints(int scoreBonus, int score) {
  // Multiplied as unsigned because signed overflow is undefined in C++; 65536 × 65536 wraps to 0.
  return static_cast<int>(static_cast<uint32_t>(scoreBonus) * static_cast<uint32_t>(score));
}

void killPulse(Component& target) {
  World& world = target.world();
  // The pulse goes to both hands, whichever one fired.
  if (auto* input = world.system<InputState>())  // a world without controllers has nothing to shake
    for (Hand hand : {Hand::Left, Hand::Right}) input->pulse(world, hand, kKillPulseAmplitude, kKillPulseTime);
}

// The level is assigned, not added, so kills in quick succession do not pile up.
void setReverb(GameObject& cam, float roomLevel) { cam.require<AudioReverbFilter>().roomLevel = roomLevel; }

}  // namespace tf
