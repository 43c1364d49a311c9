/*
 * Switches a sphere between two looks on a timer and writes each look's colour and points into the
 * Explosions beside it, which uses them at the next hit or kill. everyFrame gathers time, switches
 * when due and then keeps the line animation going. After a switch, invert tells both which look
 * comes next and which one is showing.
 */
#include "combat/sphere_logic.h"

#include <string>

#include "combat/explosions.h"
#include "engine/anim/animation.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"

namespace tf {

namespace {
const std::string kScale = "SphereScale";
const std::string kScaleBack = "SphereScaleBack";
const std::string kLines = "SphereLines";
const std::string kPointsAnimation = "ScoreText";  // the target's kill animation
}  // namespace

void SphereLogic::beforeFirstFrame() {
  // The upper bound is exclusive, so the draw gives whole seconds, 2 or 3.
  RandomTime = static_cast<float>(world().random().range(2, 4));
  Mtl = object().get<Renderer>();
}

void SphereLogic::everyFrame() {
  ChangeBonusColor_Time += world().time().delta;
  if (ChangeBonusColor_Time >= RandomTime) {
    if (invert)
      plainLook();
    else
      bonusLook();
    // Flipped before playLines runs, which reads a true invert as the bonus look showing.
    invert = !invert;
    // The overshoot is dropped: a switch due at 2 s that happens at 2.01 s starts again from 0,
    // not 0.01.
    ChangeBonusColor_Time = 0;
  }
  playLines();
}

void SphereLogic::bonusLook() {
  Mtl->setColor("_Color", color_end);
  Explosions& target = object().require<Explosions>();
  target.color_end = color_end;
  Mtl->setColor("_OutlineColor", start_variation_Outline);
  object().require<Animation>().play(kScale);
  target.scoreBonus = scoreBonus;
  target.score = scor;
}

void SphereLogic::plainLook() {
  Explosions& target = object().require<Explosions>();
  Mtl->setColor("_Color", target.color_start);
  target.color_end = target.color_start;
  Mtl->setColor("_OutlineColor", end_variation_Outline);
  object().require<Animation>().play(kScaleBack);
  scoreBonus = 1;
  target.scoreBonus = 1;
}

void SphereLogic::playLines() {
  Animation& player = object().require<Animation>();
  // The look's scale clip plays out before the lines resume.
  const std::string& scaleClip = invert ? kScale : kScaleBack;
  // play stops every other clip, so starting the lines too early would cut off the scale or points
  // clip. Repeating the call each frame is harmless, as a running clip is not rewound.
  if (!player.isPlaying(scaleClip) && !player.isPlaying(kPointsAnimation)) player.play(kLines);
}

void describeSphereLogic(Registry& types) {
  // invert is not configurable, so the first switch is the plain one for each sphere.
  types.type<SphereLogic>("SphereLogic")
      .TF_FIELD(ChangeBonusColor_Time)
      .TF_FIELD(RandomTime)
      .TF_FIELD(color_end)
      .TF_FIELD(start_variation_Outline)
      .TF_FIELD(end_variation_Outline)
      .TF_FIELD(scoreBonus)
      .TF_FIELD(scor);
}

}  // namespace tf
