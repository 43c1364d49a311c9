#pragma once
// The autoplay player: a bot that plays the game through the same inputs a person has, the
// controllers and the headset's poses, and nothing else. It looks at the scene as a player's eyes
// would (which buttons are on show, where the visible targets are) and never touches game state.
//
//   menu:      points the right laser pointer at the start button and clicks it with the index
//              trigger, while matches remain; then at the quit button
//   match:     each hand aims its blaster at a visible target in range (the nearest in front for
//              the right hand, the next for the left), leading a moving one, and holds the trigger
//              while on target; the head turns towards the right hand's target
//   game over: points at the menu button and clicks it
//   (from game over on, the left hand points at the floor while the right one clicks: either
//   trigger clicks with both lasers, and a button under the left one would be clicked too)
//
// Targets are objects tagged `targetTag` whose renderer is shown. Hands and head turn at a
// limited rate, as a person's would. Cost per frame: one walk over the shown targets, a list kept
// as components are shown and hidden (World::watchLive).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input_backend.h"
#include "engine/xr/headset_backend.h"

namespace tf {

class Renderer;
class TrackedRig;

struct AutoplaySettings {
  int matches = 1;                          // matches to start from the menu before quitting
  std::string startButton = "StartButton";  // object names of the buttons it clicks
  std::string quitButton = "QuitButton";
  std::string menuButton = "MenuButton";
  std::string targetTag = "Target";
  float range = 2000;                 // scene units: a bullet's reach
  float bulletSpeed = 1000;           // scene units per second, for leading a moving target
  float turnRate = 360;               // degrees per second of real time, hands and head
  float onTarget = 2;                 // degrees: the trigger is held while the aim is this close
  Vec3 leftHand{-0.25f, 1.3f, 0.3f};  // hand positions in the rig's tracking space
  Vec3 rightHand{0.25f, 1.3f, 0.3f};
  Vec3 head{0, 1.6f, 0};
};

class Autoplay {
 public:
  Autoplay(World& world, AutoplaySettings settings);
  ~Autoplay();
  Autoplay(const Autoplay&) = delete;
  Autoplay& operator=(const Autoplay&) = delete;

  // The two backends to hand to the input system and the headset. The input backend thinks
  // once per frame (the input system reads it first in step 1); the headset reports the result.
  std::unique_ptr<InputBackend> makeInputBackend();
  std::unique_ptr<HeadsetBackend> makeHeadsetBackend();

  int matchesStarted() const { return matchesStarted_; }
  bool quitClicked() const { return quitClicked_; }

 private:
  struct Seen {
    Handle object;
    Vec3 position;
    Vec3 velocity;  // scene units per second
    int lastFrame;
  };
  struct Aim {
    Quat rotation{1, 0, 0, 0};  // world
    bool valid = false;
  };

  void think();
  void noteLive(Component& component, bool live);
  TrackedRig* rig();
  GameObject* button(const std::string& name);
  GameObject* buttonToClick();
  void clickButton(GameObject& button, float dt);
  void fight(float dt);
  void watchTargets(float dt);
  Quat turnTowards(Quat from, Quat to, float dt) const;
  void reportPoses();  // the head's and hands' rotations, in the rig's own axes as a headset tells them

  World& world_;
  AutoplaySettings settings_;
  RawInput input_;
  HeadsetFrame pose_;
  Ref<TrackedRig> rig_;
  Quat head_{1, 0, 0, 0}, hands_[2] = {{1, 0, 0, 0}, {1, 0, 0, 0}};  // world rotations
  std::vector<Renderer*> targets_;  // shown renderers of objects tagged targetTag, in creation order
  std::vector<std::pair<std::string, Ref<GameObject>>> buttons_;  // of this scene, found by name
  std::vector<Seen> seen_;
  int frame_ = 0;
  float aimedFor_ = 0;       // s the pointer has rested on the button
  float pressFor_ = 0;       // s the trigger has been held for a click
  float clickCooldown_ = 0;  // s until the next click may start
  int lastScene_ = -1;
  int matchesStarted_ = 0;
  bool quitClicked_ = false;
};

}  // namespace tf
