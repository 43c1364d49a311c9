/*
 * Owns an SDL window with an OpenGL 3.3 core context, collects the GLX handles that let a headset
 * runtime share it, and copies rendered pictures into it. The constructor undoes its own steps
 * before throwing, since a destructor does not run for an object that was never fully built.
 * show() draws through the current context, so makeCurrent() must come first if another one has
 * taken its place.
 */
#include "engine/xr_openxr/mirror_window.h"

#include <SDL2/SDL.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <stdexcept>

namespace tf {

namespace {
[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + " (" + SDL_GetError() + ")"); }
}  // namespace

MirrorWindow::MirrorWindow() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) fail("no display for the headset's OpenGL window");
  // SDL reads these attributes when it creates the window and context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  window_ = SDL_CreateWindow("Tidefire", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 540,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  // SDL also makes the new context current, which the glXGetCurrent calls below rely on.
  if (window_) context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    fail("no OpenGL 3.3 window for the headset");
  }
  SDL_GL_SetSwapInterval(0);  // the headset paces the frames, not the desktop's display

  // What the runtime needs to share the context: its display, drawable, context, and the
  // frame buffer configuration and visual it was made with.
  Display* display = glXGetCurrentDisplay();
  GLXContext context = glXGetCurrentContext();
  int configId = 0;
  if (!display || !context || glXQueryContext(display, context, GLX_FBCONFIG_ID, &configId) != Success) {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("the headset's OpenGL window has no GLX context");
  }
  // Asks for the one configuration whose ID the context reported; None ends the attribute list.
  const int wanted[] = {GLX_FBCONFIG_ID, configId, None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), wanted, &count);
  binding_.xDisplay = display;
  binding_.glxContext = context;
  binding_.glxDrawable = glXGetCurrentDrawable();
  if (configs && count > 0) {
    binding_.glxFBConfig = configs[0];
    if (XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[0])) {
      binding_.visualid = static_cast<uint32_t>(visual->visualid);
      XFree(visual);
    }
  }
  // Frees only the array GLX returned; the configuration handle copied out of it stays usable.
  if (configs) XFree(configs);
}

MirrorWindow::~MirrorWindow() {
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void MirrorWindow::makeCurrent() { SDL_GL_MakeCurrent(window_, context_); }

void MirrorWindow::show(GLuint framebuffer, int width, int height) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  // The whole picture, as large as fits, in the middle.
  const float scale =
      std::min(static_cast<float>(w) / static_cast<float>(width), static_cast<float>(h) / static_cast<float>(height));
  // The smaller ratio wins, so neither side overflows. A 1920 by 1920 picture in a 960 by 540
  // window has scale 0.28125, is shown 540 by 540 and starts at x 210, y 0.
  const int shownW = static_cast<int>(static_cast<float>(width) * scale),
            shownH = static_cast<int>(static_cast<float>(height) * scale);
  const int x = (w - shownW) / 2, y = (h - shownH) / 2;
  // Clears the whole window to black first, so the bars beside the picture hold nothing from
  // earlier frames.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glBlitFramebuffer(0, 0, width, height, x, y, x + shownW, y + shownH, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  SDL_GL_SwapWindow(window_);
}

bool MirrorWindow::pumpEvents() {
  bool open = true;
  SDL_Event event;
  // Empties the queue even after a quit event. Only the call that meets the quit returns false, so
  // the caller must act on it then.
  while (SDL_PollEvent(&event))
    if (event.type == SDL_QUIT) open = false;
  return open;
}

}  // namespace tf
