/*
 * Runs both parts of a flower target, with `is_leaf` choosing the path. A leaf loses life in
 * triggerContact(), and its kill adds one to `KillLeaf` on the head that its `Holder` names. The
 * head reads that count every frame in openAndFade() to decide when to open further and when to
 * go. What has to happen later, such as colour, reverb and removal, runs in delayed routines.
 */
#include "combat/animation_flower.h"

#include "combat/target_effects.h"
#include "engine/anim/animation.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "match/in_zone_spawn.h"
#include "scenery/scenery_motion.h"

namespace tf {

void AnimationFlower::beforeFirstFrame() {
  Flower = object().get<Animation>();
  Cam = world().find(kPlayerCamera);
  // Only a leaf gets Mtl; the head leaves it unset, so the routines that use it are for leaves.
  if (is_leaf) {
    Mtl = object().get<Renderer>();
    Mtl->setColor("_Color", ColorStart);
  }
}

void AnimationFlower::everyFrame() {
  time += world().time().delta;
  if (time >= kLastEffectAge && !end) {
    world().clone(*Explo, transform().position(), transform().rotation());
    end = true;
  }
  if (!is_leaf) openAndFade();
}

void AnimationFlower::openAndFade() {
  fade -= world().time().delta;
  AnimationState& opening = Flower->state(kOpeningClip);
  AnimTime = opening.time;
  // Holds the clip at 3.6 s until the push. If the push comes earlier, say at 2 s, this never
  // applies and the clip runs straight on to 4.3 s.
  if (AnimTime >= kOpenedTime && !push) opening.speed = 0;
  if (fade <= 0) fade = 0;
  // Unclamped: the alpha stays above 1 for the first 2.6 s.
  Plane->require<Renderer>().setColor("_TintColor", {1, 1, 1, fade});
  if (KillLeaf >= kPushKills) push = true;
  // With NumJbjs at its default 0 this holds from the first frame on.
  if (KillLeaf >= NumJbjs) DestroyHolder(kFlowerRemoveDelay);  // again every frame: the first to end wins
  if (push) {
    Holder->require<RotateObject>().setEnabled(true);
    // Undoes the hold above, and is set again each frame until the next line stops the clip for
    // good.
    opening.speed = 1;
    if (AnimTime >= kPushedTime) opening.speed = 0;
  }
}

void AnimationFlower::triggerContact(Collider& other) {
  if (other.object().tag == kBulletTag && is_leaf) leafHit(other.object());
  playRandomClip(*this, Kick_Sounds, "Kick_Sounds");
}

void AnimationFlower::leafHit(GameObject& bullet) {
  Life -= kHitDamage;
  Mtl->setColor("_Color", Shooting_Color);
  CooldownColor(kFlashTime);
  world().clone(*Explo, bullet.transform().position(), bullet.transform().rotation());  // the bullet flies on
  // With 25 life, bullets leave 15, 5 and -5, so the third one kills.
  if (Life <= 0) leafKill();
}

void AnimationFlower::leafKill() {
  playRandomClip(*this, Explosions_Sounds, "Explosions_Sounds");
  // Overwrites the base points with the kill's result, so `score` means something else from here
  // on.
  score = killPoints(scoreBonus, score);
  const int points = score;
  Killed = true;
  CooldownColor(kFlashTime);
  InZoneSpawn& match = Cam->require<InZoneSpawn>();
  match.NumKills += 1;
  match.ShowKilling = true;
  Holder->require<AnimationFlower>().KillLeaf += 1;
  // With its collider off, the dying leaf takes no more hits during the 0.9 s before removal and
  // cannot be counted twice.
  object().require<Collider>().setEnabled(false);
  match.NewPoint = static_cast<float>(points);
  setReverb(*Cam, kKillReverb);
  CooldownSound(kFlashTime);
  Life = 0;
  // 0.9 s is longer than the 0.2 s flash, so the colour and reverb routines get to act before the
  // leaf goes.
  DestroyThis(kLeafRemoveDelay);
  killPulse(*this);
}

void AnimationFlower::CooldownColor(float waitTime) {
  startRoutine("CooldownColor", waitTime, [this] {
    Mtl->setColor("_Color", ColorStart);
    // Killed is read when the routine fires, so a flash begun by an earlier bullet also ends on
    // ColorEnd.
    if (Killed) Mtl->setColor("_Color", ColorEnd);
  });
}

void AnimationFlower::CooldownSound(float waitTime) {
  startRoutine("CooldownSound", waitTime, [this] { setReverb(*Cam, kDryReverb); });
}

void AnimationFlower::DestroyThis(float waitTime) {
  startRoutine("DestroyThis", waitTime, [this] { world().removeAtEndOfFrame(object()); });
}

void AnimationFlower::DestroyHolder(float waitTime) {
  startRoutine("DestroyHolder", waitTime, [this] {
    // Cloned before the parent is removed, while the head still has its place.
    world().clone(*Explo, transform().position(), transform().rotation());
    GameObject* flower = object().parent();
    if (!flower) throw SceneError("the flower head has no parent object to remove");
    world().removeAtEndOfFrame(*flower);
  });
}

void describeAnimationFlower(Registry& types) {
  types.type<AnimationFlower>("AnimationFlower")
      .TF_FIELD(time)
      .TF_FIELD(NumJbjs)
      .TF_FIELD(AnimTime)
      .TF_FIELD(fade)
      .TF_FIELD(push)
      .TF_FIELD(KillLeaf)
      .TF_FIELD(Life)
      .TF_FIELD(is_leaf)
      .TF_FIELD(Holder)
      .TF_FIELD(Plane)
      .TF_FIELD(ColorStart)
      .TF_FIELD(ColorEnd)
      .TF_FIELD(Shooting_Color)
      .TF_FIELD(Kick_Sounds)
      .TF_FIELD(Explosions_Sounds)
      .TF_FIELD(scoreBonus)
      .TF_FIELD(score)
      .TF_FIELD(Explo);
}

}  // namespace tf
