#pragma once
// A destructible target: a creature or a bonus sphere that bullets break.
//
// Every bullet that enters its trigger volume (an object tagged "Bullet"; anything else is ignored
// without a sound) costs kHitDamage life, flashes `Shooting_Color`, leaves `Explo` where the bullet
// is, takes the bullet's collider away (the bullet flies on but touches nothing more) and plays a
// kick clip; `color_end` comes back kFlashTime later. At zero life the target is killed: it plays
// an explosion clip, shows its points ("+" and `scoreBonus` × `score`) on `Scores`, plays `NameAnim`,
// hides, turns the reverb of "CenterEyeAnchor" up for kFlashTime, reports the kill to the match
// controller there (a hit and the points) and to the main camera's (kKillEnergy of energy), and is
// removed kRemoveDelay later with the object that `Other` selects.
//
// Only the disabled collider keeps bullets out after a kill: a contact that still arrives runs the
// hit and the kill again, multiplying `score` once more and reporting a second kill.
//
// `Sphere` and `Hydra` give the target's holder a fixed life from its first frame, killed or not.
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object_desc.h"
#include "engine/core/ref.h"

namespace tf {

class GameObject;
class Registry;
class Renderer;
class Text3D;

class Explosions : public Component {
 public:
  static constexpr float kHitDamage = 10;    // life per bullet
  static constexpr float kFlashTime = 0.2f;  // s of hit flash, and of kill reverb
  static constexpr float kRemoveDelay = 2;   // s from the kill to the removal
  static constexpr float kKillEnergy = 2;    // s of energy per kill
  static constexpr float kSphereLife = 7;    // s
  static constexpr float kHydraLife = 15;    // s

  TemplateRef Explo;  // the hit effect
  Color color_start;  // the bonus sphere's plain colour; not read here
  Color color_end;    // the colour after every hit flash
  Color Shooting_Color;
  float Life = 100;
  int scoreBonus = 1;
  int score = 50;  // base points; the kill's points once killed
  Ref<Text3D> Scores;
  std::string NameAnim;
  std::vector<AudioClipRef> Kick_Sounds;
  std::vector<AudioClipRef> Explosions_Sounds;
  Ref<GameObject> Cam;           // always "CenterEyeAnchor", found before the first frame
  bool Other = false;            // the kill animation plays on the points text; removals take ParentOther
  Ref<GameObject> ParentOther;   // with Other on: removed with the target
  Ref<GameObject> ParentOther1;  // with Other off: removed with the target
  bool Sphere = false;
  bool Hydra = false;

  void beforeFirstFrame() override;
  void triggerContact(Collider& other) override;

  // Delayed routines, each acting once after `waitTime` s of game time.
  void CooldownColor(float waitTime);  // back to color_end
  void CooldownSound(float waitTime);  // the reverb back to dry
  void DestroyAfter(float waitTime);   // the selected holder and the target itself
  void DestroyAfter1(float waitTime);  // the selected holder only

 private:
  void kill();

  Ref<Renderer> Mtl;  // the target's own renderer; colours go to its own material copy
};

// Registers Explosions for scene data: names, configured fields, operations.
void describeExplosions(Registry& types);

}  // namespace tf
