/*
 * Turns, aims and animates scenery through components that share no state with each other. Most do
 * their work in a per-frame handler, scaled by the frame's delta where they move at a rate;
 * AnimSpeed sets its speed once before the first frame. The two that follow another object look it
 * up by name before the first frame and then read its transform.
 */
#include "scenery/scenery_motion.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input_state.h"
#include "engine/render/renderer.h"

namespace tf {

void RotateObject::everyFrame() {
  // At speed 90 and a delta of 0.02 s, each axis that is on turns 1.8 degrees.
  const float degrees = speed * world().time().delta;
  // Each turn is about the axes the previous one left.
  if (rot_y) transform().rotate(kUp, degrees);
  if (rot_x) transform().rotate(kRight, degrees);
  if (rot_z) transform().rotate(kForward, degrees);
}

// The lookup replaces whatever the scene data put in Cam.
void LookAt::beforeFirstFrame() { Cam = world().find("Main Camera"); }

void LookAt::everyFrame() { transform().lookAt(Cam->transform().position(), kUp); }

void CameraFacingBillboard::beforeFirstFrame() { m_Camera = world().find("TargetView"); }

void CameraFacingBillboard::everyFrame() {
  const Transform& camera = m_Camera->transform();
  // The turn is skipped only if the camera is the one last faced and neither transform has changed
  // since then.
  if (facedCamera_ == m_Camera.get() && camera.worldChangeStamp() <= facedAt_ &&
      transform().worldChangeStamp() <= facedAt_)
    return;
  const Quat view = camera.rotation();
  // Takes the view's own axes, not the direction to the camera, so camera movement without
  // rotation leaves the result the same.
  transform().lookAlong(view * kForward, view * kUp);
  facedCamera_ = m_Camera.get();
  // Stamped after the turn, so that the turn itself does not count as a later change and force
  // another one next frame.
  facedAt_ = Transform::now();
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
  // The rotation is rebuilt from the accumulated angles, which overwrites a turn made by anything
  // else.
  transform().setRotation(quatFromEulerDegrees({pitch, yaw, 0}));
}

void describeSceneryMotion(Registry& types) {
  types.type<RotateObject>("RotateObject").TF_FIELD(rot_x).TF_FIELD(rot_y).TF_FIELD(rot_z).TF_FIELD(speed);
  types.type<LookAt>("LookAt").TF_FIELD(Cam);
  types.type<CameraFacingBillboard>("CameraFacingBillboard").TF_FIELD(m_Camera);
  types.type<UVW_Animated>("UVW_Animated")
      .TF_FIELD(materialIndex)
      .TF_FIELD(uvAnimationRate)
      .TF_FIELD(textureName)
      .TF_FIELD(uvOffset);
  types.type<AnimSpeed>("AnimSpeed").TF_FIELD(anim);
  types.type<CameraRotation>("CameraRotation").TF_FIELD(speedH).TF_FIELD(speedV).TF_FIELD(yaw).TF_FIELD(pitch);
  types.type<PlayerSound>("PlayerSound").TF_FIELD(audioSource).TF_FIELD(audioClipArray);
}

}  // namespace tf
