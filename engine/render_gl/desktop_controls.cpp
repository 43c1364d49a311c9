/*
 * Turns window events into levels, a head turn and a cursor, which the backends then collect once
 * per frame. handle() first offers each event to choose(), then routes keys and mouse buttons
 * through the bindings to actions, while gamepad input has fixed meanings. Mouse movement and
 * headset events pile up until readInput() and pollHeadset() hand them out and clear them. The
 * captured flag decides whether the mouse turns the head or moves the cursor, and so where both
 * hands aim.
 */
#include "engine/render_gl/desktop_controls.h"

#include <SDL2/SDL_keyboard.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace tf {

namespace {

// Letters map by offset, so SDLK_c gives Key::A + 2; this needs the letters of Key to be
// consecutive. A key without a level of its own gives -1.
int keyIndex(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<int>(Key::A) + (key - SDLK_a);
  switch (key) {
    case SDLK_SPACE: return static_cast<int>(Key::Space);
    case SDLK_ESCAPE: return static_cast<int>(Key::Escape);
    case SDLK_RETURN: return static_cast<int>(Key::Return);
    default: return -1;
  }
}

// The clamp is for -32768, which would fall just below -1. Beyond the dead zone the rest is
// stretched to start at 0: with 0.15, a tilt of 0.575 gives 0.425 / 0.85 = 0.5.
float stickAxis(Sint16 value, float deadZone) {
  const float v = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
  if (std::abs(v) < deadZone) return 0;
  return std::copysign((std::abs(v) - deadZone) / (1 - deadZone), v);  // full tilt is still 1
}

}  // namespace

void DesktopControls::setSettings(const PlayerSettings& settings) {
  sensitivity_ = settings.mouseSensitivity;
  invertLook_ = settings.invertLook;
  const std::pair<const char*, int> buttons[] = {
      {"Mouse Left", SDL_BUTTON_LEFT}, {"Mouse Right", SDL_BUTTON_RIGHT}, {"Mouse Middle", SDL_BUTTON_MIDDLE}};
  // Mouse names are tried before SDL's key names. A name that is neither leaves the action at
  // kUnbound. Two actions may share one input.
  for (size_t a = 0; a < kActionCount; ++a) {
    const std::string& name = settings.keys[a];
    bindings_[a] = kUnbound;
    for (const auto& [buttonName, button] : buttons)
      if (name == buttonName) bindings_[a] = kMouseBinding + button;
    if (bindings_[a] == kUnbound)
      if (const SDL_Keycode key = SDL_GetKeyFromName(name.c_str()); key != SDLK_UNKNOWN) bindings_[a] = key;
  }
  action_.fill({});  // a held input may have lost its action; its release would not reach it
}

// The stick must be zeroed too, or advance() would go on turning the head. The view direction and
// any mouse movement not yet read are kept.
void DesktopControls::releaseAll() {
  for (FrameLevel& a : action_) a.release();
  padTrigger_[0] = padTrigger_[1] = 0;
  stick_ = {0, 0};
  padStart_.release();
  padBack_.release();
  for (FrameLevel& k : keys_) k.release();
}

void DesktopControls::showButtons(bool shown) {
  // Only the moment buttons appear frees the mouse. Hiding them does not capture it again; the
  // next click in handle() does.
  if (shown && !buttonsShown_ && captured_) {
    captured_ = false;
    cursor_ = view_ / 2.0f;  // where the crosshair was
  }
  buttonsShown_ = shown;
}

void DesktopControls::setView(Vec2 size, float fieldOfView) {
  // Must run before view_ changes, as it scales by the old size: (640, 360) in 1280x720 becomes
  // (960, 540) in 1920x1080. The minimum of 1 below keeps later divisions by view_ from dividing
  // by zero.
  if (!captured_ && size != view_) cursor_ = cursor_ / view_ * size;
  view_ = glm::max(size, Vec2{1, 1});
  fieldOfView_ = fieldOfView;
}

// With a 1280x720 view and a field of 90 degrees, a cursor at (1280, 360) gives ndc (1, 0) and the
// direction (1.78, 0, 1) before normalising.
Vec3 DesktopControls::aimDirection() const {
  if (captured_) return {0, 0, 1};
  const float tanHalf = std::tan(glm::radians(fieldOfView_) / 2);
  const Vec2 ndc = cursor_ / view_ * 2.0f - 1.0f;  // y down
  return glm::normalize(Vec3{ndc.x * tanHalf * view_.x / view_.y, -ndc.y * tanHalf, 1});
}

void DesktopControls::bound(Binding input, bool down, bool repeat) {
  for (size_t a = 0; a < kActionCount; ++a) {
    if (bindings_[a] != input) continue;
    // Worked out before set(), which would make the action look held already. Key repeats and a
    // second press while held do not toggle anything.
    const bool pressed = down && !repeat && !action_[a].held();
    action_[a].set(down);
    if (pressed && static_cast<Action>(a) == Action::Headset) {
      mounted_ = !mounted_;
      events_.push_back(mounted_ ? HeadsetEvent::Mounted : HeadsetEvent::Unmounted);
    }
    if (pressed && static_cast<Action>(a) == Action::Fullscreen) fullscreenSwitch_ = true;
  }
}

void DesktopControls::turn(float yawDegrees, float pitchDegrees) {
  yaw_ += yawDegrees;
  // The limit stops the head short of straight up or down. Yaw is left to grow without wrapping.
  pitch_ = std::clamp(pitch_ + (invertLook_ ? -pitchDegrees : pitchDegrees), -kPitchLimit, kPitchLimit);
}

void DesktopControls::advance(float seconds) {
  // Scaled by time, so the turn does not depend on the frame rate: full tilt for half a second is
  // 75 degrees. The mouse sensitivity plays no part, but inversion does.
  turn(stick_.x * kStickDegreesPerSecond * seconds, stick_.y * kStickDegreesPerSecond * seconds);
}

bool DesktopControls::takeFullscreenSwitch() { return std::exchange(fullscreenSwitch_, false); }

void DesktopControls::chooseKey(bool waiting) {
  choosingKey_ = waiting;
  if (!waiting) chosenKey_.reset();  // a choice made for a wait that has ended is nobody's
}

std::optional<std::string> DesktopControls::takeChosenKey() { return std::exchange(chosenKey_, std::nullopt); }

bool DesktopControls::choose(const SDL_Event& event) {
  // One choice is kept until it is taken; further presses meanwhile are played as usual.
  if (!choosingKey_ || chosenKey_) return false;
  if (event.type == SDL_MOUSEBUTTONDOWN) {
    const char* names[] = {nullptr, "Mouse Left", "Mouse Middle", "Mouse Right"};  // by SDL button number
    if (event.button.button > SDL_BUTTON_RIGHT) return false;
    chosenKey_ = names[event.button.button];
    return true;
  }
  if (event.type != SDL_KEYDOWN || event.key.repeat) return false;
  const SDL_Keycode key = event.key.keysym.sym;
  if (key == SDLK_ESCAPE) {
    // An empty name is still a value, which tells giving up apart from no press at all.
    chosenKey_ = "";
    return true;
  }
  const std::string name = SDL_GetKeyName(key);
  if (name.empty() || SDL_GetKeyFromName(name.c_str()) != key) return false;  // a key the settings file cannot name
  chosenKey_ = name;
  return true;
}

void DesktopControls::handle(const SDL_Event& event) {
  if (choose(event)) return;  // its release finds nothing held and does nothing either
  switch (event.type) {
    case SDL_MOUSEMOTION:
      // A free mouse neither turns the head nor feeds the mouse axes.
      if (!captured_) {
        cursor_ = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
        break;
      }
      turn(static_cast<float>(event.motion.xrel) * kDegreesPerPixel * sensitivity_,
           static_cast<float>(event.motion.yrel) * kDegreesPerPixel * sensitivity_);
      mouseMoved_ += Vec2{static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel)};
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.type == SDL_MOUSEBUTTONDOWN && !captured_ && !buttonsShown_) {
        captured_ = true;  // the click that takes the mouse back
        break;
      }
      // While buttons are shown, clicks come here too, so the bound triggers can press them.
      bound(kMouseBinding + event.button.button, event.type == SDL_MOUSEBUTTONDOWN, false);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = event.type == SDL_KEYDOWN;
      const SDL_Keycode key = event.key.keysym.sym;
      bound(key, down, event.key.repeat);
      // Works whatever the bindings say, and Return still sets its own key level below.
      if (key == SDLK_RETURN && down && !event.key.repeat && (event.key.keysym.mod & KMOD_ALT))
        fullscreenSwitch_ = true;
      // Separate from the bindings: one press can both trigger an action and set the key of that
      // name.
      if (const int k = keyIndex(key); k >= 0) keys_[static_cast<size_t>(k)].set(down);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTX) stick_.x = stickAxis(event.caxis.value, kStickDeadZone);
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTY) stick_.y = stickAxis(event.caxis.value, kStickDeadZone);
      // Triggers keep only the positive half of the range, unlike the stick's axes.
      const float value = std::clamp(static_cast<float>(event.caxis.value) / 32767.0f, 0.0f, 1.0f);
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) padTrigger_[static_cast<int>(Hand::Left)] = value;
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) padTrigger_[static_cast<int>(Hand::Right)] = value;
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
      if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START) padStart_.set(down);
      if (event.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) padBack_.set(down);
      break;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Held inputs are let go here because their releases may go to another window.
        releaseAll();
        captured_ = false;
        events_.push_back(HeadsetEvent::FocusLost);
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        events_.push_back(HeadsetEvent::FocusAcquired);
      }
      break;
    default: break;
  }
}

void DesktopControls::readInput(RawInput& now) {
  std::array<bool, kActionCount> held{};
  for (size_t a = 0; a < kActionCount; ++a) held[a] = action_[a].read();
  const bool fire[2] = {held[static_cast<size_t>(Action::FireLeft)], held[static_cast<size_t>(Action::FireRight)]};
  // The stronger of button and gamepad trigger wins, so a half-pulled trigger does not weaken a
  // held fire button. Index 0 is the left hand in both arrays.
  for (int hand = 0; hand < 2; ++hand) now.indexTrigger[hand] = std::max(fire[hand] ? 1.0f : 0.0f, padTrigger_[hand]);
  // Read into locals first, so that the || below cannot skip a read.
  const bool padStart = padStart_.read(), padBack = padBack_.read();
  now.start = held[static_cast<size_t>(Action::Pause)] || padStart;
  now.back = held[static_cast<size_t>(Action::Back)] || padBack;
  for (size_t k = 0; k < keys_.size(); ++k) now.keys[k] = keys_[k].read();
  now.mouse = Vec2{mouseMoved_.x, -mouseMoved_.y} * kMouseAxisPerPixel;  // the axis counts upwards
  mouseMoved_ = {0, 0};
}

void DesktopControls::pollHeadset(HeadsetFrame& frame) {
  const Quat view = quatFromEulerDegrees({pitch_, yaw_, 0});
  const Vec3 eye{0, kEyeHeight, 0};
  frame.head = {true, eye, view};
  // Both hands turn towards this one point. Looking straight ahead at distance 15 it is (0, 1.6,
  // 15); the right hand at (0.2, 1.35, 0.35) then points along (-0.2, 0.25, 14.65).
  const Vec3 aim = eye + view * (aimDirection() * aimDistance_);
  const auto hand = [&](Vec3 offset) {
    const Vec3 at = eye + view * offset;
    return TrackedPose{true, at, lookRotation(aim - at, view * kUp)};
  };
  frame.leftHand = hand({-kRightHandOffset.x, kRightHandOffset.y, kRightHandOffset.z});
  frame.rightHand = hand(kRightHandOffset);
  // Appended in the order they came, after events already in the frame, then cleared so each is
  // reported once.
  frame.events.insert(frame.events.end(), events_.begin(), events_.end());
  events_.clear();
}

}  // namespace tf
