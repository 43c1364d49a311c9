#pragma once
// Sound and animation clips that a test scene names but whose content does not matter: empty
// clips of a given length, stored in the world's assets under their names. Tests that include
// this link the audio and animation modules.
#include <initializer_list>
#include <memory>

#include "engine/anim/animation_clip.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/world.h"

namespace tf::testing {

inline void addStandInSounds(World& world, std::initializer_list<const char*> names, float length = 1) {
  for (const char* name : names) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->length = length;  // s
    world.assets().add<AudioClip>(name, clip);
  }
}

inline void addStandInAnimations(World& world, std::initializer_list<const char*> names, float length, WrapMode wrap) {
  for (const char* name : names) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->length = length;  // s
    clip->wrap = wrap;
    world.assets().add<AnimationClip>(name, clip);
  }
}

}  // namespace tf::testing
