#include "engine/render_gl/game_window.h"

#include <SDL2/SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/world.h"
#include "engine/render_gl/antialiasing.h"
#include "engine/render_gl/desktop_aim.h"
#include "engine/render_gl/desktop_backends.h"
#include "engine/render_gl/window_manager.h"

namespace tf {

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER;

[[noreturn]] void fail(const char* what) { throw std::runtime_error(std::string(what) + ": " + SDL_GetError()); }

// Without a display's name anywhere there is none to find, and asking SDL all the same lets
// Wayland's probe print its complaint about XDG_RUNTIME_DIR into the player's terminal.
bool displayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"})
    if (const char* value = std::getenv(name); value && *value) return true;
  return false;
}

// SDL falls back on drivers that draw where nobody sees it; those are no display.
bool onScreen() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0 &&
         SDL_GetNumVideoDisplays() > 0;
}

#if defined(__SANITIZE_ADDRESS__)
// The leak check runs at exit, after Mesa has unloaded the driver it loaded for the display: what
// the driver still held then points into no library, and no suppression can name it. Kept loaded
// to the end, the driver's memory stays reachable.
void keepGlDriverLoaded() {
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* found) {
        const std::string name = info->dlpi_name;
        if (name.ends_with("_dri.so")) static_cast<std::vector<std::string>*>(found)->push_back(name);
        return 0;
      },
      &drivers);
  for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void keepGlDriverLoaded() {}
#endif

}  // namespace

bool GameWindow::displayAvailable() {
  if (!displayNamed() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const bool any = onScreen();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return any;
}

GameWindow::GameWindow(const WindowOptions& options) {
  if (!displayNamed()) throw std::runtime_error("no display to open a window on");
  if (SDL_InitSubSystem(kSubsystems) != 0) fail("no window system");
  if (!onScreen()) {
    SDL_QuitSubSystem(kSubsystems);
    throw std::runtime_error("no display to open a window on");
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 1);  // the display encodes: cheaper than the shaders doing it
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  // One sample: smooth edges come from a picture of our own (setAntialiasing), chosen once the
  // context says what draws it.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                             options.height, flags);
  if (window_ && !(context_ = SDL_GL_CreateContext(window_))) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (!window_) {
    SDL_QuitSubSystem(kSubsystems);
    fail("no OpenGL 3.3 window");
  }
  keepGlDriverLoaded();
  SDL_GL_SetSwapInterval(1);  // wait for the display's refresh where it can
  try {
    renderer_ = std::make_unique<GlRenderer>();
    if (const GLubyte* name = glGetString(GL_RENDERER)) glRenderer_ = reinterpret_cast<const char*>(name);
    setAntialiasing(Antialiasing::Auto);
  } catch (...) {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(kSubsystems);
    throw;
  }
  SDL_SetRelativeMouseMode(SDL_TRUE);  // captured until the desktop controls free it
}

GameWindow::~GameWindow() {
  smooth_.reset();
  renderer_.reset();  // its GPU objects go while their context is still there
  for (SDL_GameController* pad : gamepads_) SDL_GameControllerClose(pad);
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(kSubsystems);
}

void GameWindow::setFullscreen(bool on) {
  if (on == fullscreen()) return;
  if (windowManagerRuns(window_)) {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return;
  }
  // Nobody would act on SDL's fullscreen request: the window covers the screen itself, without
  // its border, and goes back where it was.
  bareFullscreen_ = on;
  if (on) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_Rect screen{0, 0, windowed_.w, windowed_.h};
    SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &screen);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, screen.x, screen.y);
    SDL_SetWindowSize(window_, screen.w, screen.h);
  } else {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
}

bool GameWindow::fullscreen() const {
  return bareFullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

std::unique_ptr<InputBackend> GameWindow::inputBackend() { return std::make_unique<DesktopInput>(controls_); }
std::unique_ptr<HeadsetBackend> GameWindow::headsetBackend() { return std::make_unique<DesktopHeadset>(controls_); }

void GameWindow::pumpEvents(World& world) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) world.quit();
    if (event.type == SDL_CONTROLLERDEVICEADDED)
      if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) gamepads_.push_back(pad);
    controls_.handle(event);
  }
}

void GameWindow::followTheWorld(World& world) {
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  tf::followTheWorld(controls_, world, {static_cast<float>(width), static_cast<float>(height)});
  const bool captured = controls_.mouseCaptured();
  if (captured != (SDL_GetRelativeMouseMode() == SDL_TRUE)) {
    SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
    if (!captured && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS))
      SDL_WarpMouseInWindow(window_, static_cast<int>(controls_.cursor().x), static_cast<int>(controls_.cursor().y));
  }
}

void GameWindow::run(World& world) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  while (!world.quitRequested()) {
    const Clock::time_point now = Clock::now();
    const float elapsed = std::chrono::duration<float>(now - last).count();
    last = now;
    if (!frame(world, std::min(elapsed, kLongestFrame))) break;
    if (const int rate = world.time().targetFrameRate; rate > 0)
      std::this_thread::sleep_until(
          now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate)));
  }
}

bool GameWindow::frame(World& world, float seconds) {
  followTheWorld(world);
  pumpEvents(world);
  if (world.quitRequested()) return false;
  controls_.advance(seconds);
  world.step(seconds);

  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window_, &width, &height);
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (samples_ > 1) {
    if (!smooth_ || smooth_->width() != width || smooth_->height() != height)
      smooth_ = std::make_unique<RenderTarget>(width, height, samples_, renderer_->framebufferEncodes());
    smooth_->bind();
    renderer_->draw(world, width, height);
    smooth_->resolveInto(0);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    renderer_->draw(world, width, height);
  }
  SDL_GL_SwapWindow(window_);
  return true;
}

void GameWindow::setAntialiasing(Antialiasing setting) {
  const int samples = windowSamples(setting, glRenderer_);
  if (samples == samples_) return;
  samples_ = samples;
  smooth_.reset();  // made at the next frame's size
}

}  // namespace tf
