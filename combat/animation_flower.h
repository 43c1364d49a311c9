#pragma once
// A flower target: one head (`is_leaf` off) and its leaves (`is_leaf` on), each with an
// AnimationFlower.
//
// The head plays the opening clip kOpeningClip, which holds at kOpenedTime, fades the tint of
// `Plane` from `fade` (3.6) to 0, one unit per second, passing values above 1 as they are. Leaves
// write their kills into its `KillLeaf`: at kPushKills the flower opens on to kPushedTime and
// starts the RotateObject on `Holder`; once `KillLeaf` reaches `NumJbjs` the whole flower (the
// head's parent) goes kFlowerRemoveDelay later with a last hit effect at the head.
//
// A leaf is a small destructible target: each bullet costs kHitDamage life (the default 0 dies at
// the first), flashes `Shooting_Color` for kFlashTime, leaves `Explo` where the bullet is and lets
// the bullet fly on. At zero life it plays an explosion clip, reports a hit and its points to the
// match controller on "CenterEyeAnchor" (no energy), adds one to the head's `KillLeaf`, raises the
// kill reverb for kFlashTime, shows `ColorEnd` and goes kLeafRemoveDelay after the kill.
//
// Every trigger contact, of any tag on any part of the flower, plays a kick clip. Every part,
// head or leaf, spawns its hit effect once at its own place kLastEffectAge after it started.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object_desc.h"
#include "engine/core/ref.h"

namespace tf {

class Animation;
class GameObject;
class Registry;
class Renderer;

class AnimationFlower : public Component {
 public:
  static constexpr const char* kOpeningClip = "AbstractFlower_Anim1";
  static constexpr float kOpenedTime = 3.6f;         // s into the opening clip where it holds
  static constexpr float kPushedTime = 4.3f;         // s where it holds once pushed
  static constexpr float kPushKills = 5;             // leaf kills that push the flower open
  static constexpr float kHitDamage = 10;            // life per bullet
  static constexpr float kFlashTime = 0.2f;          // s of hit flash, and of kill reverb
  static constexpr float kLeafRemoveDelay = 0.9f;    // s from a leaf's kill to its removal
  static constexpr float kFlowerRemoveDelay = 0.3f;  // s from the last leaf kill to the flower's removal
  static constexpr float kLastEffectAge = 29;        // s

  float time = 0;      // s of age
  float NumJbjs = 0;   // leaf kills that end the flower (head)
  float AnimTime = 0;  // s into the opening clip, read every frame (head)
  float fade = 3.6f;   // alpha of the plane's tint, falling to 0 (head)
  bool push = false;   // opened on and turning (head)
  float KillLeaf = 0;  // leaves killed so far (head)
  float Life = 0;      // (leaf)
  bool is_leaf = false;
  Ref<GameObject> Holder;  // leaf: the head; head: the object whose RotateObject turns the flower
  Ref<GameObject> Plane;   // (head) its renderer's material has "_TintColor"
  Color ColorStart;        // (leaf) its colour, and again after each flash
  Color ColorEnd;          // (leaf) its colour once killed
  Color Shooting_Color;    // (leaf)
  std::vector<AudioClipRef> Kick_Sounds;
  std::vector<AudioClipRef> Explosions_Sounds;  // (leaf)
  int scoreBonus = 1;                           // (leaf)
  int score = 50;                               // (leaf) base points; the kill's points once killed
  TemplateRef Explo;                            // the hit effect

  void beforeFirstFrame() override;
  void everyFrame() override;
  void triggerContact(Collider& other) override;

  // Delayed routines, each acting once after `waitTime` s of game time.
  void CooldownColor(float waitTime);  // back to ColorStart, then ColorEnd once killed
  void CooldownSound(float waitTime);  // the reverb back to dry
  void DestroyThis(float waitTime);    // the leaf's own object
  void DestroyHolder(float waitTime);  // a last hit effect, then the whole flower

 private:
  void openAndFade();
  void leafHit(GameObject& bullet);
  void leafKill();

  Ref<Animation> Flower;  // the animation player of this object
  Ref<GameObject> Cam;    // "CenterEyeAnchor"
  Ref<Renderer> Mtl;      // a leaf's own renderer
  bool Killed = false;
  bool end = false;  // the late hit effect has been spawned
};

// Registers AnimationFlower for scene data: names, configured fields, operations.
void describeAnimationFlower(Registry& types);

}  // namespace tf
