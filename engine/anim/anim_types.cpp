#include "engine/anim/anim_types.h"

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/core/type_registry.h"

namespace tf {

void registerAnimTypes() {
  registry()
      .type<Animation>("Animation")
      .field("clip", &Animation::clip)
      .field("clips", &Animation::clips)
      .field("playAutomatically", &Animation::playAutomatically)
      .op("play", &Animation::play)
      .op("setSpeedOfEveryState", &Animation::setSpeedOfEveryState)
      .watch("playing", [](const Animation& a) {
        std::vector<std::string> names;  // the clips playing now
        for (const AnimationClipRef& c : a.clips)
          if (c && a.isPlaying(c->name)) names.push_back(c->name);
        return names;
      });
  registry()
      .type<Animator>("Animator")
      .field("layers", &Animator::layers)
      .field("unscaledTime", &Animator::unscaledTime)
      .op("setTrigger", &Animator::setTrigger)
      .op("restartState", &Animator::restartState)
      .watch("state", [](const Animator& a) { return a.layers.empty() ? std::string() : a.currentState(0); });
  registry()
      .type<ParticleSystem>("ParticleSystem")
      .field("playOnAwake", &ParticleSystem::playOnAwake)
      .field("emissionRate", &ParticleSystem::emissionRate)
      .field("burst", &ParticleSystem::burst)
      .field("lifetime", &ParticleSystem::lifetime)
      .field("startSpeed", &ParticleSystem::startSpeed)
      .field("maxParticles", &ParticleSystem::maxParticles)
      .op("play", &ParticleSystem::play)
      .op("stop", &ParticleSystem::stop)
      .watch("emitting", [](const ParticleSystem& p) { return p.isEmitting(); })
      .watch("liveCount", [](const ParticleSystem& p) { return p.liveCount(); });
}

}  // namespace tf
