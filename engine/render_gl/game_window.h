#pragma once
// Desktop play in a resizable window (SDL2, OpenGL 3.3 core), with the desktop controls standing
// in for the headset and its controllers (desktop_controls.h).
//
//   GameWindow window;                       // 1280 × 720, "Tidefire"
//   world.addSystem(std::make_unique<InputState>(window.inputBackend()));
//   world.addSystem(std::make_unique<Headset>(window.headsetBackend()));
//   ... the other systems, open the first scene ...
//   window.run(world);                       // until the world quits or the window closes
//   world.notifyQuit();
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_backend.h"
#include "engine/render_gl/desktop_controls.h"
#include "engine/render_gl/gl_renderer.h"
#include "engine/render_gl/render_target.h"
#include "engine/settings/player_settings.h"
#include "engine/xr/headset_backend.h"

struct SDL_Window;
struct _SDL_GameController;

namespace tf {

class World;

struct WindowOptions {
  int width = 1280;  // pixels
  int height = 720;
  std::string title = "Tidefire";
};

class GameWindow {
 public:
  // Whether a window can be opened here at all (a display to show it on).
  static bool displayAvailable();

  explicit GameWindow(const WindowOptions& options = {});  // throws std::runtime_error
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  DesktopControls& controls() { return controls_; }
  // Fills the screen (at the desktop's own resolution), or goes back to the window it was; with
  // or without a window manager (window_manager.h).
  void setFullscreen(bool on);
  bool fullscreen() const;
  // Smooth edges as the setting says (antialiasing.h): a multisampled picture resolved into
  // the window's, or the window's own when one sample will do.
  void setAntialiasing(Antialiasing setting);
  int samples() const { return samples_; }
  std::unique_ptr<InputBackend> inputBackend();      // reads controls(); the window must outlive it
  std::unique_ptr<HeadsetBackend> headsetBackend();  // the same

  // Frames at real time (the real time since the last frame, at most kLongestFrame), each
  // followed by a wait for the world's target frame rate. Returns when the world asks to quit or
  // the window is closed (which asks the world to quit).
  void run(World& world);
  // One frame: the mouse captured or free as the world wants it, the window's events, one world
  // step of `seconds`, the picture and a wait for the display's refresh. False, without a step,
  // when the world asks to quit or the window is closed.
  bool frame(World& world, float seconds);

  static constexpr float kLongestFrame = 0.1f;  // s: a stall (a dragged window) is not a leap in the game

 private:
  void pumpEvents(World& world);
  // The mouse captured or free as the controls want it, and what the hands aim at.
  void followTheWorld(World& world);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  std::unique_ptr<GlRenderer> renderer_;
  std::string glRenderer_;                // the context's GL_RENDERER
  int samples_ = 1;                       // a pixel, as setAntialiasing chose
  std::unique_ptr<RenderTarget> smooth_;  // the multisampled picture, at the window's size
  DesktopControls controls_;
  std::vector<_SDL_GameController*> gamepads_;
  bool bareFullscreen_ = false;  // covering the screen by itself, where no window manager runs
  struct {
    int x = 0, y = 0, w = 0, h = 0;
  } windowed_;  // the window's place before that
};

}  // namespace tf
