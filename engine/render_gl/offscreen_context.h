#pragma once
// An OpenGL 3.3 core context without any display: EGL's surfaceless platform (Mesa's llvmpipe
// where there is no GPU). It draws only into framebuffer objects (render_target.h).
#include <epoxy/egl.h>

namespace tf {

class OffscreenContext {
 public:
  OffscreenContext();  // current on return; throws std::runtime_error saying what is missing
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;

  void makeCurrent();
  // For whoever shares the context (an OpenXR runtime draws with our images).
  EGLDisplay display() const { return display_; }
  EGLContext context() const { return context_; }

 private:
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
};

}  // namespace tf
