#include "scenery/scenery_types.h"

#include "engine/core/type_registry.h"
#include "scenery/animation_speed.h"
#include "scenery/color_pulsing.h"
#include "scenery/scenery_motion.h"

namespace tf {

void registerSceneryTypes() {
  // Once per process: loaded scene data points at the registered fields.
  static bool registered = false;
  if (registered) return;
  registered = true;

  registry()
      .type<RotateObject>("RotateObject")
      .field("rot_x", &RotateObject::rot_x)
      .field("rot_y", &RotateObject::rot_y)
      .field("rot_z", &RotateObject::rot_z)
      .field("speed", &RotateObject::speed);
  registry().type<LookAt>("LookAt").field("Cam", &LookAt::Cam);
  registry().type<CameraFacingBillboard>("CameraFacingBillboard").field("m_Camera", &CameraFacingBillboard::m_Camera);
  registry()
      .type<UVW_Animated>("UVW_Animated")
      .field("materialIndex", &UVW_Animated::materialIndex)
      .field("uvAnimationRate", &UVW_Animated::uvAnimationRate)
      .field("textureName", &UVW_Animated::textureName)
      .field("uvOffset", &UVW_Animated::uvOffset);
  registry().type<AnimSpeed>("AnimSpeed").field("anim", &AnimSpeed::anim);
  registry()
      .type<CameraRotation>("CameraRotation")
      .field("speedH", &CameraRotation::speedH)
      .field("speedV", &CameraRotation::speedV)
      .field("yaw", &CameraRotation::yaw)
      .field("pitch", &CameraRotation::pitch);
  registry()
      .type<PlayerSound>("PlayerSound")
      .field("audioSource", &PlayerSound::audioSource)
      .field("audioClipArray", &PlayerSound::audioClipArray);
  registry()
      .type<RandomColors>("RandomColors")
      .field("TimeSet", &RandomColors::TimeSet)
      .field("RandTime", &RandomColors::RandTime)
      .field("invertColor", &RandomColors::invertColor)
      .field("Mtl", &RandomColors::Mtl)
      .field("color_start", &RandomColors::color_start)
      .field("color_end", &RandomColors::color_end)
      .field("min", &RandomColors::min)
      .field("max", &RandomColors::max);
  registry()
      .type<SoundInTact>("SoundInTact")
      .field("BPMs", &SoundInTact::BPMs)
      .field("colorStart", &SoundInTact::colorStart)
      .field("colorEnd", &SoundInTact::colorEnd)
      .field("Result", &SoundInTact::Result)
      .field("isToonShader", &SoundInTact::isToonShader);
  registry()
      .type<AnimationSpeed>("AnimationSpeed")
      .field("AnimString", &AnimationSpeed::AnimString)
      .field("Action", &AnimationSpeed::Action)
      .field("Move", &AnimationSpeed::Move)
      .field("Speed", &AnimationSpeed::Speed);
}

}  // namespace tf
