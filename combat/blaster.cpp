/*
 * Fires bullets while a hand's index trigger is held and ends each bullet at its first contact or
 * after kBulletLife. The blaster clones a bullet at the muzzle and sets its velocity once; from
 * then on the bullet keeps its own age.
 */
#include "combat/blaster.h"

#include "engine/audio/audio_source.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input_state.h"
#include "engine/physics/body.h"
#include "engine/physics/collision.h"

namespace tf {

void Blaster::everyFrame() {
  InputState& input = InputState::of(world());
  if (input.indexTrigger(hand_) < kTriggerHeld) return;
  // Only held time counts: letting go pauses the count without clearing it.
  queueTime += world().time().delta;
  if (queueTime < kShotInterval) return;

  object().require<AudioSource>().playOneShot(blast, 1);
  const Transform& muzzle = Spawner->transform();
  GameObject& shot = world().clone(*Bullet, muzzle.position(), muzzle.rotation());
  // The bullet keeps the muzzle's turn but flies where the blaster points.
  shot.require<Body>().velocity = transform().rotation() * kForward * kBulletSpeed;
  // Any time beyond the interval is dropped, so a long frame fires one shot, not several.
  queueTime = 0;
  input.pulse(world(), hand_, kShotPulseAmplitude, kShotPulseTime);
}

void Bullet::everyFrame() {
  TimeDestroy += world().time().delta;
  if (TimeDestroy >= kBulletLife) world().removeAtEndOfFrame(object());
}

void Bullet::collisionContact(const Collision& contact) {
  const ContactPoint& first = contact.contacts.front();
  // Turns the effect's up axis to the surface normal at the first contact point.
  world().clone(*explosionTemplate, first.point, fromToRotation(kUp, first.normal));
  world().removeAtEndOfFrame(object());
}

namespace {
// Shooting and Shooting1 register the same four fields under their own names.
template <class B>
void describeOneBlaster(Registry& types, const char* name) {
  types.type<B>(name).TF_FIELD(Bullet).TF_FIELD(Spawner).TF_FIELD(queueTime).TF_FIELD(blast);
}
}  // namespace

void describeBlaster(Registry& types) {
  describeOneBlaster<Shooting>(types, "Shooting");
  describeOneBlaster<Shooting1>(types, "Shooting1");
  types.type<Bullet>("Bullet").TF_FIELD(TimeDestroy).TF_FIELD(explosionTemplate);
}

}  // namespace tf
