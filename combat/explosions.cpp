/*
 * Turns bullet contacts into lost life, a colour flash and, at zero life, the kill with its
 * points, sounds and reverb. A contact does its work at once and leaves the undoing to delayed
 * routines, one each for the colour, the reverb and the removal. Points and colours are read from
 * the fields when they are needed, so SphereLogic on the same object can change them between hits.
 */
#include "combat/explosions.h"

#include <string>

#include "combat/target_effects.h"
#include "engine/anim/animation.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/ui/text3d.h"
#include "match/in_zone_spawn.h"

namespace tf {

void Explosions::beforeFirstFrame() {
  Mtl = object().get<Renderer>();
  // The lookup overwrites any Cam given in scene data; kill() and the reverb routines rely on it.
  Cam = world().find(kPlayerCamera);
  if (Sphere) DestroyAfter1(kSphereLife);
  if (Hydra) DestroyAfter1(kHydraLife);
}

void Explosions::triggerContact(Collider& other) {
  GameObject& bullet = other.object();
  if (bullet.tag != kBulletTag) return;

  // With the default Life of 100, the tenth bullet brings it to 0 and kills.
  Life -= kHitDamage;
  Mtl->setColor("_Color", Shooting_Color);
  world().clone(*Explo, bullet.transform().position(), bullet.transform().rotation());
  world().removeComponent(other);  // the bullet flies on, touching nothing
  CooldownColor(kFlashTime);
  if (Life <= 0) kill();
  playRandomClip(*this, Kick_Sounds, "Kick_Sounds");
}

void Explosions::kill() {
  playRandomClip(*this, Explosions_Sounds, "Explosions_Sounds");
  Life = 0;
  // The product goes back into score: scoreBonus 3 and score 50 give 150, shown as "+150" and
  // reported as 150 points.
  score = killPoints(scoreBonus, score);
  const int points = score;
  Scores->text = "+" + std::to_string(points);
  GameObject& animated = Other ? Scores->object() : object();
  animated.require<Animation>().play(NameAnim);
  // Only the renderer and collider go off. The object stays for kRemoveDelay, 2 s, so the 0.2 s
  // reverb routine can finish before the removal.
  Mtl->setEnabled(false);
  object().require<Collider>().setEnabled(false);
  DestroyAfter(kRemoveDelay);

  setReverb(*Cam, kKillReverb);
  InZoneSpawn& match = Cam->require<InZoneSpawn>();
  match.NumKills += 1;
  match.ShowKilling = true;
  match.NewPoint = static_cast<float>(points);
  CooldownSound(kFlashTime);
  controllerOfMainCamera(world()).EnergyTime += kKillEnergy;
  killPulse(*this);
}

void Explosions::CooldownColor(float waitTime) {
  // color_end is read when the routine runs, so a look switch during the flash decides which
  // colour comes back.
  startRoutine("CooldownColor", waitTime, [this] { Mtl->setColor("_Color", color_end); });
}

void Explosions::CooldownSound(float waitTime) {
  startRoutine("CooldownSound", waitTime, [this] { setReverb(*Cam, kDryReverb); });
}

void Explosions::DestroyAfter(float waitTime) {
  startRoutine("DestroyAfter", waitTime, [this] {
    if (Other) {
      world().removeAtEndOfFrame(object());
      world().removeAtEndOfFrame(*ParentOther);
    } else {
      world().removeAtEndOfFrame(*ParentOther1);
      world().removeAtEndOfFrame(object());
    }
  });
}

void Explosions::DestroyAfter1(float waitTime) {
  startRoutine("DestroyAfter1", waitTime, [this] { world().removeAtEndOfFrame(Other ? *ParentOther : *ParentOther1); });
}

void describeExplosions(Registry& types) {
  // Mtl is not a field here because beforeFirstFrame takes it from the object.
  types.type<Explosions>("Explosions")
      .TF_FIELD(Explo)
      .TF_FIELD(color_start)
      .TF_FIELD(color_end)
      .TF_FIELD(Shooting_Color)
      .TF_FIELD(Life)
      .TF_FIELD(scoreBonus)
      .TF_FIELD(score)
      .TF_FIELD(Scores)
      .TF_FIELD(NameAnim)
      .TF_FIELD(Kick_Sounds)
      .TF_FIELD(Explosions_Sounds)
      .TF_FIELD(Cam)
      .TF_FIELD(Other)
      .TF_FIELD(ParentOther)
      .TF_FIELD(ParentOther1)
      .TF_FIELD(Sphere)
      .TF_FIELD(Hydra);
}

}  // namespace tf
