#pragma once
// An engine module that takes part in the frame at fixed steps (input, physics, animation, the
// picture and sound backends). Systems run in the order they were added to the world.
namespace tf {

class World;

class System {
 public:
  virtual ~System() = default;
  virtual void platformEvents(World&) {}  // step 1: input, headset events, online results
  virtual void physics(World&) {}         // step 2: bodies move, contacts are delivered
  virtual void animate(World&) {}         // step 6: animation players, controllers, particles
  virtual void present(World&) {}         // step 9: render and audio backends read the scene
  // After every component has heard of the application's pause or quit.
  virtual void applicationPause(World&, bool /*paused*/) {}
  virtual void applicationQuit(World&) {}
};

}  // namespace tf
