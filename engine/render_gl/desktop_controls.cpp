#include "engine/render_gl/desktop_controls.h"

#include <algorithm>

namespace tf {

namespace {

int keyIndex(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<int>(Key::A) + (key - SDLK_a);
  switch (key) {
    case SDLK_SPACE: return static_cast<int>(Key::Space);
    case SDLK_ESCAPE: return static_cast<int>(Key::Escape);
    case SDLK_RETURN: return static_cast<int>(Key::Return);
    default: return -1;
  }
}

}  // namespace

void DesktopControls::releaseAll() {
  mouseButton_[0] = mouseButton_[1] = false;
  padTrigger_[0] = padTrigger_[1] = 0;
  escape_ = padStart_ = backspace_ = padBack_ = false;
  keys_.reset();
}

void DesktopControls::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEMOTION:
      yaw_ += static_cast<float>(event.motion.xrel) * kDegreesPerPixel;
      pitch_ = std::clamp(pitch_ + static_cast<float>(event.motion.yrel) * kDegreesPerPixel, -kPitchLimit, kPitchLimit);
      mouseMoved_ += Vec2{static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel)};
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (event.button.button == SDL_BUTTON_LEFT) mouseButton_[static_cast<int>(Hand::Right)] = down;
      if (event.button.button == SDL_BUTTON_RIGHT) mouseButton_[static_cast<int>(Hand::Left)] = down;
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = event.type == SDL_KEYDOWN;
      const SDL_Keycode key = event.key.keysym.sym;
      if (key == SDLK_ESCAPE) escape_ = down;
      if (key == SDLK_BACKSPACE) backspace_ = down;
      if (key == SDLK_F8 && down && !event.key.repeat) {
        mounted_ = !mounted_;
        events_.push_back(mounted_ ? HeadsetEvent::Mounted : HeadsetEvent::Unmounted);
      }
      if (const int k = keyIndex(key); k >= 0) keys_[static_cast<size_t>(k)] = down;
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const float value = std::clamp(static_cast<float>(event.caxis.value) / 32767.0f, 0.0f, 1.0f);
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) padTrigger_[static_cast<int>(Hand::Left)] = value;
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) padTrigger_[static_cast<int>(Hand::Right)] = value;
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
      if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START) padStart_ = down;
      if (event.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) padBack_ = down;
      break;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        releaseAll();
        events_.push_back(HeadsetEvent::FocusLost);
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        events_.push_back(HeadsetEvent::FocusAcquired);
      }
      break;
    default:
      break;
  }
}

void DesktopControls::readInput(RawInput& now) {
  for (int hand = 0; hand < 2; ++hand) now.indexTrigger[hand] = std::max(mouseButton_[hand] ? 1.0f : 0.0f, padTrigger_[hand]);
  now.start = escape_ || padStart_;
  now.back = backspace_ || padBack_;
  now.keys = keys_;
  now.mouse = Vec2{mouseMoved_.x, -mouseMoved_.y} * kMouseAxisPerPixel;  // the axis counts upwards
  mouseMoved_ = {0, 0};
}

void DesktopControls::pollHeadset(HeadsetFrame& frame) {
  const Quat view = quatFromEulerDegrees({pitch_, yaw_, 0});
  frame.head = {true, {0, 0, 0}, view};
  const Vec3 aim = view * Vec3{0, 0, kAimDistance};
  const auto hand = [&](Vec3 offset) {
    const Vec3 at = view * offset;
    return TrackedPose{true, at, lookRotation(aim - at, view * kUp)};
  };
  frame.leftHand = hand({-kRightHandOffset.x, kRightHandOffset.y, kRightHandOffset.z});
  frame.rightHand = hand(kRightHandOffset);
  frame.events.insert(frame.events.end(), events_.begin(), events_.end());
  events_.clear();
}

}  // namespace tf
