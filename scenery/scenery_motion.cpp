#include "scenery/scenery_motion.h"

#include "engine/core/world.h"
#include "engine/input/input_state.h"
#include "engine/render/renderer.h"

namespace tf {

void RotateObject::everyFrame() {
  const float degrees = speed * world().time().delta;
  // Each turn is about the axes the previous one left.
  if (rot_y) transform().rotate(kUp, degrees);
  if (rot_x) transform().rotate(kRight, degrees);
  if (rot_z) transform().rotate(kForward, degrees);
}

void LookAt::beforeFirstFrame() { Cam = world().find("Main Camera"); }

void LookAt::everyFrame() { transform().lookAt(Cam->transform().position(), kUp); }

void CameraFacingBillboard::beforeFirstFrame() { m_Camera = world().find("TargetView"); }

void CameraFacingBillboard::everyFrame() {
  const Quat view = m_Camera->transform().rotation();
  transform().lookAt(transform().position() + view * kForward, view * kUp);
}

void UVW_Animated::afterEveryFrame() {
  uvOffset += uvAnimationRate * world().time().delta;
  Renderer& renderer = object().require<Renderer>();
  if (renderer.enabled()) renderer.setTextureOffset(textureName, uvOffset, materialIndex);
}

void AnimSpeed::beforeFirstFrame() {
  anim = object().get<Animation>();
  anim->setSpeedOfEveryState(kSpeed);
}

void CameraRotation::everyFrame() {
  const InputState& input = InputState::of(world());
  yaw += speedH * input.axis("Mouse X");
  pitch -= speedV * input.axis("Mouse Y");
  transform().setRotation(quatFromEulerDegrees({pitch, yaw, 0}));
}

}  // namespace tf
