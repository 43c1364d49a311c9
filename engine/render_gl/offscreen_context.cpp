/*
 * Makes an OpenGL 3.3 core context that has no window or surface and keeps it current on the
 * calling thread. Contexts share one process-wide display; each owns only its EGL context, which
 * its destructor releases.
 */
#include "engine/render_gl/offscreen_context.h"

#include <stdexcept>
#include <string>

namespace tf {

namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error("no offscreen OpenGL context: " + what + " (EGL error " + std::to_string(eglGetError()) +
                           ")");
}

// The surfaceless display, initialised once for the process: contexts come and go on it, and it
// is never terminated, since terminating would end every other context on it too.
EGLDisplay surfacelessDisplay() {
  // A static's initialiser runs once, even with several threads calling; if it throws, the next
  // call tries again.
  static EGLDisplay display = [] {
    // Asked without a display, this checks the extensions of EGL itself, which must be known
    // before a display is requested.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
      fail("EGL lacks the surfaceless platform");
    EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY) fail("no surfaceless display");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(d, &major, &minor)) fail("the surfaceless display does not initialise");
    return d;
  }();
  return display;
}

}  // namespace

OffscreenContext::OffscreenContext() : display_(surfacelessDisplay()) {
  if (!epoxy_has_egl_extension(display_, "EGL_KHR_surfaceless_context") ||
      !epoxy_has_egl_extension(display_, "EGL_KHR_no_config_context"))
    fail("EGL cannot make a context without a surface");
  // The bound API is per thread and starts as OpenGL ES, so without this eglCreateContext would
  // not make a desktop context.
  if (!eglBindAPI(EGL_OPENGL_API)) fail("EGL has no desktop OpenGL");
  const EGLint attributes[] = {
      EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  context_ = eglCreateContext(display_, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context_ == EGL_NO_CONTEXT) fail("no OpenGL 3.3 core context");
  makeCurrent();
}

OffscreenContext::~OffscreenContext() {
  // Lets go only if this context is the current one, so another made current since stays so.
  if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display_, context_);
}

void OffscreenContext::makeCurrent() {
  if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) fail("the context does not become current");
}

}  // namespace tf
