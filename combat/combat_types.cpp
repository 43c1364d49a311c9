#include "combat/combat_types.h"

#include "combat/animation_flower.h"
#include "combat/blaster.h"
#include "combat/explosions.h"
#include "combat/sphere_logic.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text3d.h"

namespace tf {

namespace {
template <class B>
void registerBlaster(const char* name) {
  registry()
      .type<B>(name)
      .field("Bullet", &B::Bullet)
      .field("Spawner", &B::Spawner)
      .field("queueTime", &B::queueTime)
      .field("blast", &B::blast);
}
}  // namespace

void registerCombatTypes() {
  registerBlaster<Shooting>("Shooting");
  registerBlaster<Shooting1>("Shooting1");
  registry()
      .type<Bullet>("Bullet")
      .field("TimeDestroy", &Bullet::TimeDestroy)
      .field("explosionTemplate", &Bullet::explosionTemplate);

  registry()
      .type<Explosions>("Explosions")
      .field("Explo", &Explosions::Explo)
      .field("color_start", &Explosions::color_start)
      .field("color_end", &Explosions::color_end)
      .field("Shooting_Color", &Explosions::Shooting_Color)
      .field("Life", &Explosions::Life)
      .field("scoreBonus", &Explosions::scoreBonus)
      .field("score", &Explosions::score)
      .field("Scores", &Explosions::Scores)
      .field("NameAnim", &Explosions::NameAnim)
      .field("Kick_Sounds", &Explosions::Kick_Sounds)
      .field("Explosions_Sounds", &Explosions::Explosions_Sounds)
      .field("Cam", &Explosions::Cam)
      .field("Other", &Explosions::Other)
      .field("ParentOther", &Explosions::ParentOther)
      .field("ParentOther1", &Explosions::ParentOther1)
      .field("Sphere", &Explosions::Sphere)
      .field("Hydra", &Explosions::Hydra);

  registry()
      .type<AnimationFlower>("AnimationFlower")
      .field("time", &AnimationFlower::time)
      .field("NumJbjs", &AnimationFlower::NumJbjs)
      .field("AnimTime", &AnimationFlower::AnimTime)
      .field("fade", &AnimationFlower::fade)
      .field("push", &AnimationFlower::push)
      .field("KillLeaf", &AnimationFlower::KillLeaf)
      .field("Life", &AnimationFlower::Life)
      .field("is_leaf", &AnimationFlower::is_leaf)
      .field("Holder", &AnimationFlower::Holder)
      .field("Plane", &AnimationFlower::Plane)
      .field("ColorStart", &AnimationFlower::ColorStart)
      .field("ColorEnd", &AnimationFlower::ColorEnd)
      .field("Shooting_Color", &AnimationFlower::Shooting_Color)
      .field("Kick_Sounds", &AnimationFlower::Kick_Sounds)
      .field("Explosions_Sounds", &AnimationFlower::Explosions_Sounds)
      .field("scoreBonus", &AnimationFlower::scoreBonus)
      .field("score", &AnimationFlower::score)
      .field("Explo", &AnimationFlower::Explo);

  registry()
      .type<SphereLogic>("SphereLogic")
      .field("ChangeBonusColor_Time", &SphereLogic::ChangeBonusColor_Time)
      .field("RandomTime", &SphereLogic::RandomTime)
      .field("color_end", &SphereLogic::color_end)
      .field("start_variation_Outline", &SphereLogic::start_variation_Outline)
      .field("end_variation_Outline", &SphereLogic::end_variation_Outline)
      .field("scoreBonus", &SphereLogic::scoreBonus)
      .field("scor", &SphereLogic::scor);
}

}  // namespace tf
