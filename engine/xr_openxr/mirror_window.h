#pragma once
// The desktop window of headset play where the runtime cannot take an EGL context: an SDL2
// window whose GLX context the runtime is given through XR_KHR_opengl_enable's Xlib binding. It
// shows the left eye's picture, so whoever stands beside the player sees what they see.
#include <string>

#include "engine/xr_openxr/openxr_headers.h"

struct SDL_Window;

namespace tf {

class MirrorWindow {
 public:
  // Opens a 960 × 540 window with an OpenGL 3.3 core context, current on return; throws
  // std::runtime_error saying what is missing (no display, no GLX context).
  MirrorWindow();
  ~MirrorWindow();
  MirrorWindow(const MirrorWindow&) = delete;
  MirrorWindow& operator=(const MirrorWindow&) = delete;

  void makeCurrent();
  const XrGraphicsBindingOpenGLXlibKHR& binding() const { return binding_; }

  // Copies the picture in `framebuffer` (width × height) into the window, scaled to fit.
  void show(GLuint framebuffer, int width, int height);
  // Handles the window's events; false once the player has closed it.
  bool pumpEvents();

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  XrGraphicsBindingOpenGLXlibKHR binding_{
      XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR, nullptr, nullptr, 0, nullptr, 0, nullptr};
};

}  // namespace tf
