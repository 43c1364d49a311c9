// Desktop play's stand-ins for the controllers and the headset, fed with window events as SDL
// would deliver them.
#include <gtest/gtest.h>

#include "engine/core/camera.h"
#include "engine/input/input_state.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render_gl/desktop_aim.h"
#include "engine/render_gl/desktop_backends.h"
#include "engine/render_gl/desktop_controls.h"
#include "engine/xr/headset.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

SDL_Event mouseButton(Uint8 button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  return e;
}
// `repeat` marks the further key-downs SDL sends while a key stays held. The F8 and F11 tests use
// it to show that holding a key is not pressing it again.
SDL_Event key(SDL_Keycode sym, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat;
  return e;
}
// Relative motion, which is what turns the head while the mouse is captured. As in SDL, a positive
// `dy` is downwards.
SDL_Event mouseMove(int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}
// Absolute window position, measured from the top left, which is what moves the cursor while the
// mouse is free.
SDL_Event mouseAt(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
// SDL reports a trigger from 0 at rest to 32767 fully pulled, so 16384 is half way.
SDL_Event padTrigger(SDL_GameControllerAxis axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = value;
  return e;
}
// The modifier travels inside the key event itself, so Alt needs no key-down of its own here.
SDL_Event altKey(SDL_Keycode sym) {
  SDL_Event e = key(sym, true);
  e.key.keysym.mod = KMOD_LALT;
  return e;
}
// Sticks and triggers arrive as the same kind of event and differ only in the axis. A stick also
// goes negative; positive is right or down.
SDL_Event padStick(SDL_GameControllerAxis axis, Sint16 value) { return padTrigger(axis, value); }
SDL_Event focus(bool gained) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  return e;
}

constexpr int kLeftHand = static_cast<int>(Hand::Left), kRightHand = static_cast<int>(Hand::Right);

TEST(DesktopControls, ButtonsKeysAndTriggersBecomeTheControllersLevels) {
  // One row is one fresh DesktopControls, with its events handled before a single read. In the pad
  // and mouse row the pad alone would give 8000 / 32767, about 0.24, but the pressed button gives
  // 1 and that wins. Backspace lists no key because it shows up only as `back`.
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    float left, right;
    bool start, back;
    std::vector<Key> keys;
  } cases[] = {
      {"left button: right trigger", {mouseButton(SDL_BUTTON_LEFT, true)}, 0, 1, false, false, {}},
      {"right button: left trigger", {mouseButton(SDL_BUTTON_RIGHT, true)}, 1, 0, false, false, {}},
      {"a click shorter than a frame still shows",
       {mouseButton(SDL_BUTTON_LEFT, true), mouseButton(SDL_BUTTON_LEFT, false)},
       0,
       1,
       false,
       false,
       {}},
      {"Escape: start, and the key", {key(SDLK_ESCAPE, true)}, 0, 0, true, false, {Key::Escape}},
      {"Backspace: back", {key(SDLK_BACKSPACE, true)}, 0, 0, false, true, {}},
      {"A and Space", {key(SDLK_a, true), key(SDLK_SPACE, true)}, 0, 0, false, false, {Key::A, Key::Space}},
      {"a gamepad's triggers, analog",
       {padTrigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384), padTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767)},
       0.5f,
       1,
       false,
       false,
       {}},
      {"the stronger of pad and mouse",
       {padTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 8000), mouseButton(SDL_BUTTON_LEFT, true)},
       0,
       1,
       false,
       false,
       {}},
      {"focus lost lets everything go",
       {mouseButton(SDL_BUTTON_LEFT, true), key(SDLK_ESCAPE, true), key(SDLK_a, true), focus(false)},
       0,
       0,
       false,
       false,
       {}},
  };
  for (const Case& c : cases) {
    // Made anew for each row, so a button left down in one case cannot leak into the next.
    DesktopControls controls;
    for (const SDL_Event& e : c.events) controls.handle(e);
    RawInput now;
    controls.readInput(now);
    // The tolerance is for the pad: 16384 / 32767 is 0.500015, not exactly a half.
    EXPECT_NEAR(now.indexTrigger[kLeftHand], c.left, 1e-3) << c.name;
    EXPECT_NEAR(now.indexTrigger[kRightHand], c.right, 1e-3) << c.name;
    EXPECT_EQ(now.start, c.start) << c.name;
    EXPECT_EQ(now.back, c.back) << c.name;
    // The whole set is compared, so a key reported without being listed fails the row just as a
    // missing one does.
    std::bitset<kKeyCount> keys;
    for (Key k : c.keys) keys.set(static_cast<size_t>(k));
    EXPECT_EQ(now.keys, keys) << c.name;
  }
}

// Events arrive between frames; each frame reads the levels once. No press and no release is
// lost, however short.
TEST(DesktopControls, PressesAndReleasesBetweenFramesAllCount) {
  // A change that came and went between two reads is shown for one read, then the true level
  // returns. In the second row Escape is down at frame 0 (true), is released and pressed again
  // before frame 1 (false, so the release is seen), and frame 2 has no events but reads true
  // because the key is still down. Losing the focus differs: it drops a press not yet read, so the
  // last row never reads true.
  struct Case {
    const char* name;
    std::vector<std::vector<SDL_Event>> frames;  // the events before each frame
    std::vector<bool> held;                      // the level each frame reads
    // Picks the level a row is about, so that one loop can check a button, a trigger and a key.
    bool (*level)(const RawInput&);
  } cases[] = {
      {"an Escape tap",
       {{key(SDLK_ESCAPE, true), key(SDLK_ESCAPE, false)}, {}, {}},
       {true, false, false},
       [](const RawInput& in) { return in.start; }},
      {"a quick release and press while held",
       {{key(SDLK_ESCAPE, true)}, {key(SDLK_ESCAPE, false), key(SDLK_ESCAPE, true)}, {}},
       {true, false, true},
       [](const RawInput& in) { return in.start; }},
      {"a click",
       {{mouseButton(SDL_BUTTON_LEFT, true), mouseButton(SDL_BUTTON_LEFT, false)}, {}},
       {true, false},
       [](const RawInput& in) { return in.indexTrigger[kRightHand] > 0.5f; }},
      {"a tap of the key A",
       {{key(SDLK_a, true), key(SDLK_a, false)}, {}},
       {true, false},
       [](const RawInput& in) { return bool(in.keys[static_cast<size_t>(Key::A)]); }},
      {"a press the lost focus cut short",
       {{key(SDLK_ESCAPE, true), focus(false)}, {}},
       {false, false},
       [](const RawInput& in) { return in.start; }},
  };
  for (const Case& c : cases) {
    DesktopControls controls;
    // Frames without events are read too; they show that a tap does not stick and that a held key
    // comes back.
    for (size_t f = 0; f < c.frames.size(); ++f) {
      for (const SDL_Event& e : c.frames[f]) controls.handle(e);
      RawInput now;
      controls.readInput(now);
      EXPECT_EQ(c.level(now), c.held[f]) << c.name << ", frame " << f;
    }
  }
}

TEST(DesktopControls, TheMouseIsFreeWhileButtonsShowAndTheFirstClickIntoTheGameTakesItBack) {
  DesktopControls controls;
  // The view's size places the crosshair: the centre of 1280 by 720 is (640, 360), where the
  // cursor is expected once the mouse is freed.
  controls.setView({1280, 720}, 90);
  EXPECT_TRUE(controls.mouseCaptured());
  controls.showButtons(true);  // the menu
  EXPECT_FALSE(controls.mouseCaptured());
  EXPECT_EQ(controls.cursor(), Vec2(640, 360)) << "the cursor starts where the crosshair was";
  controls.handle(mouseAt(900, 200));
  EXPECT_EQ(controls.cursor(), Vec2(900, 200));
  EXPECT_EQ(controls.yaw(), 0) << "a free mouse does not turn the head";
  RawInput now;
  controls.handle(mouseButton(SDL_BUTTON_LEFT, true));
  controls.readInput(now);
  EXPECT_EQ(now.indexTrigger[kRightHand], 1) << "a click on the menu is a trigger";
  // The release is read as well, so the trigger is back at 0 before the match begins and the zero
  // expected below speaks only of the click that takes the mouse.
  controls.handle(mouseButton(SDL_BUTTON_LEFT, false));
  controls.readInput(now);

  controls.showButtons(false);  // the match
  EXPECT_FALSE(controls.mouseCaptured()) << "until a click into the game";
  controls.handle(mouseButton(SDL_BUTTON_LEFT, true));
  // The capture happens while the event is handled, before any read.
  EXPECT_TRUE(controls.mouseCaptured());
  controls.readInput(now);
  EXPECT_EQ(now.indexTrigger[kRightHand], 0) << "the click that takes the mouse fires nothing";
  controls.handle(mouseButton(SDL_BUTTON_LEFT, false));
  // Turning works again after the capture: 100 pixels at 0.15 degrees each make 15.
  controls.handle(mouseMove(100, 0));
  EXPECT_FLOAT_EQ(controls.yaw(), 15);

  controls.handle(focus(false));  // Alt+Tab
  EXPECT_FALSE(controls.mouseCaptured());
  controls.handle(focus(true));
  EXPECT_FALSE(controls.mouseCaptured()) << "coming back is not yet a click";
  // Showing and hiding buttons while the mouse is already free must leave it waiting for a click,
  // neither taking it at once nor forgetting to take it later.
  controls.showButtons(true);  // paused
  controls.showButtons(false);
  controls.handle(mouseButton(SDL_BUTTON_LEFT, true));
  EXPECT_TRUE(controls.mouseCaptured());
}

TEST(DesktopControls, BothHandsAimAtTheSpotUnderTheCursorOrTheCentre) {
  DesktopControls controls;
  controls.setView({1280, 720}, 90);
  EXPECT_EQ(controls.aimDirection(), Vec3(0, 0, 1)) << "captured: the centre of the view";
  // Turns the head 45 degrees right and 15 up, so that the head's own space and the world's differ
  // below. It has to come before the buttons show, since a free mouse no longer turns the head.
  controls.handle(mouseMove(300, -100));
  controls.showButtons(true);
  controls.handle(mouseAt(960, 180));  // half way to the right edge, half way up
  // The direction is in the head's space, hence the head's rotation when `spot` is worked out.
  // Across, (960 - 640) / 640 is 0.5, and up, (360 - 180) / 360 is 0.5. With a 90 degree vertical
  // view the slopes are 0.5 times the aspect, about 0.889, and 0.5.
  const Vec3 through = controls.aimDirection();
  EXPECT_NEAR(through.x / through.z, 0.5f * 1280.0f / 720.0f, 1e-4) << "tan 45° times the aspect, halved";
  EXPECT_NEAR(through.y / through.z, 0.5f, 1e-4);

  controls.setAimDistance(3);
  HeadsetFrame frame;
  controls.pollHeadset(frame);
  const Vec3 spot = frame.head.position + frame.head.rotation * (through * 3.0f);
  for (const TrackedPose& hand : {frame.leftHand, frame.rightHand}) {
    // For unit vectors the cross product's length is the sine of the angle between them, so the
    // hands may miss by about 0.006 degrees. They start from different places, and so need
    // different rotations to meet.
    const Vec3 aim = hand.rotation * kForward;
    EXPECT_NEAR(glm::length(glm::cross(aim, glm::normalize(spot - hand.position))), 0, 1e-4)
        << "both pointers meet at the spot";
  }
}

TEST(DesktopAim, TheAimIsTheNearestColliderUnderTheViewWithinReach) {
  auto world = testing::makeWorld();
  world->addSystem(std::make_unique<PhysicsWorld>());
  GameObject& eye = world->createObject("CenterEyeAnchor");
  eye.add<Camera>([](Camera& c) { c.mainCamera = true; });
  EXPECT_FLOAT_EQ(desktopAimDistance(*world, {0, 0, 1}), DesktopControls::kAimDistance) << "nothing there";
  GameObject& panel = world->createObject("Panel");
  panel.transform().localPosition = {0, 0, 3};
  panel.add<Collider>([](Collider& c) { c.size = {2, 1, 0.2f}; });
  testing::run(*world, 1);
  // The panel is centred at z = 3 and 0.2 deep, so its near face is at 3 - 0.1 = 2.9.
  EXPECT_NEAR(desktopAimDistance(*world, {0, 0, 1}), 2.9f, 1e-3);
  // At 45 degrees the ray is 2.9 to the right when it reaches the panel's depth, well past the
  // half width of 1.
  EXPECT_FLOAT_EQ(desktopAimDistance(*world, glm::normalize(Vec3{1, 0, 1})), DesktopControls::kAimDistance)
      << "beside the panel";
  // The panel has a collider but no Button, and a collider alone does not count.
  EXPECT_FALSE(buttonsShown(*world));
}

TEST(DesktopControls, TheMouseTurnsTheHeadAndTheHandsAimAtTheCentreOfTheView) {
  DesktopControls controls;
  controls.handle(mouseMove(200, 0));  // to the right
  controls.handle(mouseMove(0, 100));  // and down
  RawInput now;
  controls.readInput(now);
  // The two moves add up within one read, at 0.1 per pixel: 200 right gives 20 and 100 down gives
  // -10.
  EXPECT_FLOAT_EQ(now.mouse.x, 20);
  EXPECT_FLOAT_EQ(now.mouse.y, -10) << "the vertical axis counts upwards";
  controls.readInput(now);
  EXPECT_EQ(now.mouse, Vec2(0, 0)) << "movement is reported once";

  HeadsetFrame frame;
  controls.pollHeadset(frame);
  ASSERT_TRUE(frame.head.tracked);
  const Vec3 view = frame.head.rotation * kForward;
  // At 0.15 degrees per pixel the head is 30 degrees right and 15 down, so x is sin 30 · cos 15,
  // about 0.48, and y is -sin 15, about -0.26.
  EXPECT_GT(view.x, 0.4f) << "turned right";
  EXPECT_LT(view.y, -0.2f) << "looking down";
  // No aim distance has been set, so the hands converge at the default one.
  const Vec3 centre = frame.head.position + view * DesktopControls::kAimDistance;
  for (const TrackedPose& hand : {frame.leftHand, frame.rightHand}) {
    ASSERT_TRUE(hand.tracked);
    const Vec3 toCentre = centre - hand.position;
    const Vec3 aim = hand.rotation * kForward;
    EXPECT_NEAR(glm::length(glm::cross(aim, glm::normalize(toCentre))), 0, 1e-4) << "the hand points at the centre";
    // The cross product is also zero for a hand pointing exactly backwards; the positive dot
    // product rules that out.
    EXPECT_GT(glm::dot(aim, toCentre), 0);
  }
  // Measured along the head's right, not the world's, because the head has turned.
  EXPECT_LT(glm::dot(frame.leftHand.position - frame.rightHand.position, frame.head.rotation * kRight), 0)
      << "the left hand on the left";

  controls.handle(mouseMove(0, 100000));
  EXPECT_FLOAT_EQ(controls.pitch(), DesktopControls::kPitchLimit) << "no looking past straight down";
}

TEST(DesktopControls, FocusAndF8AreTheHeadsetsEventsReportedOnce) {
  DesktopControls controls;
  // Six events make four reports: F8 switches between headset off and on with each press, while
  // its repeat and its release report nothing.
  for (const SDL_Event& e : {focus(false), focus(true), key(SDLK_F8, true), key(SDLK_F8, true, true),
                             key(SDLK_F8, false), key(SDLK_F8, true)})
    controls.handle(e);
  HeadsetFrame frame;
  controls.pollHeadset(frame);
  EXPECT_EQ(frame.events, (std::vector<HeadsetEvent>{HeadsetEvent::FocusLost, HeadsetEvent::FocusAcquired,
                                                     HeadsetEvent::Unmounted, HeadsetEvent::Mounted}));
  // Emptied by hand, so that anything found afterwards could only come from the second poll.
  frame.events.clear();
  controls.pollHeadset(frame);
  EXPECT_TRUE(frame.events.empty());
}

TEST(DesktopControls, SensitivityAndInvertedLookChangeHowTheMouseTurnsTheHead) {
  struct Case {
    float sensitivity;
    bool invert;
    float yaw, pitch;  // degrees after moving 100 pixels right and 50 down
  } cases[] = {
      {1, false, 15, 7.5f},
      {2, false, 30, 15},
      {0.5f, true, 7.5f, -3.75f},
  };
  for (const Case& c : cases) {
    DesktopControls controls;
    PlayerSettings settings;
    settings.mouseSensitivity = c.sensitivity;
    settings.invertLook = c.invert;
    // The settings go in before the move because the head turns as the event is handled; nothing
    // is read or advanced before the angles are checked.
    controls.setSettings(settings);
    controls.handle(mouseMove(100, 50));
    EXPECT_FLOAT_EQ(controls.yaw(), c.yaw) << c.sensitivity;
    EXPECT_FLOAT_EQ(controls.pitch(), c.pitch) << c.sensitivity << " " << c.invert;
    RawInput now;
    controls.readInput(now);
    // The same in all three rows, 50 pixels down at 0.1 each: sensitivity and inversion touch the
    // head's angles, not these axes.
    EXPECT_FLOAT_EQ(now.mouse.y, -5) << "the mouse axes stay as the mouse moved";
  }
}

TEST(DesktopControls, TheRightStickTurnsTheHeadAsTimePasses) {
  DesktopControls controls;
  // The event only records where the stick is; the turning is done by `advance`, in proportion to
  // the time given. The 2000 on the other axis is about 6% of full travel.
  controls.handle(padStick(SDL_CONTROLLER_AXIS_RIGHTX, 32767));
  controls.handle(padStick(SDL_CONTROLLER_AXIS_RIGHTY, 2000));  // inside the dead zone
  controls.advance(0.5f);
  EXPECT_FLOAT_EQ(controls.yaw(), DesktopControls::kStickDegreesPerSecond * 0.5f);
  EXPECT_FLOAT_EQ(controls.pitch(), 0);
  PlayerSettings inverted;
  inverted.invertLook = true;
  controls.setSettings(inverted);
  // A stick keeps its last value until another event changes it, so it is centred before the
  // vertical axis is tried.
  controls.handle(padStick(SDL_CONTROLLER_AXIS_RIGHTX, 0));
  controls.handle(padStick(SDL_CONTROLLER_AXIS_RIGHTY, 32767));  // pushed down
  controls.advance(0.1f);
  EXPECT_FLOAT_EQ(controls.pitch(), -DesktopControls::kStickDegreesPerSecond * 0.1f) << "inverted: down looks up";
  // No event centres the stick here; losing the focus alone must stop it, or the head would go on
  // turning for the whole second.
  controls.handle(focus(false));
  const float pitch = controls.pitch();
  controls.advance(1);
  EXPECT_FLOAT_EQ(controls.pitch(), pitch) << "a stick is let go with the focus";
}

TEST(DesktopControls, ActionsFollowTheirBindings) {
  PlayerSettings settings;
  // Bindings are names, one per action. The left mouse button goes to the left trigger here, the
  // opposite of the default, so an old binding still at work would show.
  settings.keys[static_cast<size_t>(Action::Pause)] = "P";
  settings.keys[static_cast<size_t>(Action::FireRight)] = "Space";
  settings.keys[static_cast<size_t>(Action::FireLeft)] = "Mouse Left";
  settings.keys[static_cast<size_t>(Action::Headset)] = "H";
  DesktopControls controls;
  controls.setSettings(settings);
  RawInput now;
  controls.handle(key(SDLK_ESCAPE, true));
  controls.handle(mouseButton(SDL_BUTTON_RIGHT, true));
  controls.readInput(now);
  EXPECT_FALSE(now.start) << "Escape is no longer the pause";
  EXPECT_EQ(now.indexTrigger[kLeftHand], 0) << "nor the right button a trigger";
  // Bindings decide what a key does, not whether it is seen, so Escape stays in `keys` though it
  // no longer pauses.
  EXPECT_TRUE(now.keys[static_cast<size_t>(Key::Escape)]) << "the key itself is still seen";
  controls.handle(key(SDLK_p, true));
  controls.handle(key(SDLK_SPACE, true));
  controls.handle(mouseButton(SDL_BUTTON_LEFT, true));
  controls.readInput(now);
  EXPECT_TRUE(now.start);
  EXPECT_EQ(now.indexTrigger[kRightHand], 1);
  EXPECT_EQ(now.indexTrigger[kLeftHand], 1);
  // Only Space is released; the mouse button stays down.
  controls.handle(key(SDLK_SPACE, false));
  controls.readInput(now);
  EXPECT_EQ(now.indexTrigger[kRightHand], 0);

  controls.handle(key(SDLK_F8, true));
  controls.handle(key(SDLK_h, true));
  HeadsetFrame frame;
  controls.pollHeadset(frame);
  EXPECT_EQ(frame.events, std::vector<HeadsetEvent>{HeadsetEvent::Unmounted}) << "only H takes the headset off";
}

TEST(DesktopControls, F11AndAltEnterAskForFullscreenOncePerPress) {
  DesktopControls controls;
  EXPECT_FALSE(controls.takeFullscreenSwitch());
  // The request is kept until it is taken, and taking it clears it. The repeat neither adds a
  // second request nor cancels the first.
  controls.handle(key(SDLK_F11, true));
  controls.handle(key(SDLK_F11, true, /*repeat=*/true));
  EXPECT_TRUE(controls.takeFullscreenSwitch());
  EXPECT_FALSE(controls.takeFullscreenSwitch());
  controls.handle(key(SDLK_RETURN, true));
  EXPECT_FALSE(controls.takeFullscreenSwitch()) << "Enter alone is the key Return";
  // Return was not let go in between, but this key-down is not marked as a repeat, so it counts as
  // a new press.
  controls.handle(altKey(SDLK_RETURN));
  EXPECT_TRUE(controls.takeFullscreenSwitch());
}

TEST(DesktopControls, TheEngineSeesAClickThroughTheBackends) {
  auto world = testing::makeWorld();
  DesktopControls controls;
  // Both backends draw on the same controls, so one stream of window events feeds the input and
  // the headset.
  auto& input = world->addSystem(std::make_unique<InputState>(std::make_unique<DesktopInput>(controls)));
  world->addSystem(std::make_unique<Headset>(std::make_unique<DesktopHeadset>(controls)));
  // Handled before the frame runs, so that this frame's read finds it. The release then gets a
  // frame of its own, as `wentDown` and `wentUp` tell of changes, not levels.
  controls.handle(mouseButton(SDL_BUTTON_LEFT, true));
  testing::run(*world, 1);
  EXPECT_TRUE(input.wentDown(ControllerButton::SecondaryIndexTrigger)) << "the right hand's trigger";
  EXPECT_FALSE(input.held(ControllerButton::PrimaryIndexTrigger));
  controls.handle(mouseButton(SDL_BUTTON_LEFT, false));
  testing::run(*world, 1);
  EXPECT_TRUE(input.wentUp(ControllerButton::SecondaryIndexTrigger));
}

}  // namespace
}  // namespace tf
