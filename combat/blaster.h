#pragma once
// The blasters in the player's hands and the bullets they fire.
//
// While its controller's index trigger stands at kTriggerHeld or more, a blaster gathers trigger
// time in `queueTime`; each time that reaches kShotInterval it plays `blast` on its own audio
// source, clones `Bullet` at the world pose of `Spawner` (the muzzle) and sends it at kBulletSpeed
// along the blaster object's own forward axis. So it fires at most once a frame, and once per
// kShotInterval of held trigger rounded up to whole frames. Letting go keeps `queueTime`: a short
// press counts towards the first shot of the next one.
//
// Shooting reads the left hand's trigger, Shooting1 the right hand's; nothing else differs.
// Every shot also gives that hand's controller a short, light haptic pulse.
//
// A bullet lives kBulletLife of game time; at its first solid contact it leaves
// `explosionTemplate` at the contact point, its up axis along the surface normal, and goes.
// Targets know a bullet by the tag "Bullet" on its object.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object_desc.h"
#include "engine/core/ref.h"
#include "engine/input/input_backend.h"

namespace tf {

class GameObject;
class Registry;

class Blaster : public Component {
 public:
  static constexpr float kTriggerHeld = 0.1f;         // analog trigger value, 0..1
  static constexpr float kShotInterval = 0.1f;        // s of held trigger per bullet
  static constexpr float kBulletSpeed = 1000;         // units/s
  static constexpr float kShotPulseAmplitude = 0.3f;  // 0..1
  static constexpr float kShotPulseTime = 0.02f;      // s

  TemplateRef Bullet;       // a physics body
  Ref<GameObject> Spawner;  // the muzzle: where the bullet starts and how it is turned
  float queueTime = 0;      // s of trigger time gathered since the last shot
  AudioClipRef blast;

  void everyFrame() override;

 protected:
  explicit Blaster(Hand hand) : hand_(hand) {}

 private:
  Hand hand_;
};

class Shooting : public Blaster {
 public:
  Shooting() : Blaster(Hand::Left) {}
};

class Shooting1 : public Blaster {
 public:
  Shooting1() : Blaster(Hand::Right) {}
};

class Bullet : public Component {
 public:
  static constexpr float kBulletLife = 2;  // s

  float TimeDestroy = 0;  // s of age; scene data may start it later
  TemplateRef explosionTemplate;

  void everyFrame() override;
  void collisionContact(const Collision& contact) override;
};

// Registers Shooting, Shooting1 and Bullet for scene data: names, configured fields, operations.
void describeBlaster(Registry& types);

}  // namespace tf
