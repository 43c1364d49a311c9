/*
 * Builds a colour and depth framebuffer from renderbuffers and gets its picture out again. With
 * more than one sample, a second, single-sample framebuffer exists only so that read() can resolve
 * into it; with one sample, read() takes the pixels straight from the drawing framebuffer. The
 * constructor and read() leave the drawing framebuffer bound, while resolveInto() leaves its
 * destination bound, so call bind() before drawing here again.
 */
#include "engine/render_gl/render_target.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tf {

namespace {

// Leaves the new buffer bound to GL_RENDERBUFFER; callers attach it by name, so the next call may
// replace that binding.
GLuint renderbuffer(GLenum format, int width, int height, int samples) {
  GLuint buffer = 0;
  glGenRenderbuffers(1, &buffer);
  glBindRenderbuffer(GL_RENDERBUFFER, buffer);
  if (samples > 1)
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
  else
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
  return buffer;
}

// Tests whichever framebuffer is bound now, so call it after the attachments are made and before
// binding another.
void checkComplete(const char* which) {
  if (const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER); status != GL_FRAMEBUFFER_COMPLETE)
    throw std::runtime_error(std::string("the ") + which + " framebuffer is incomplete (" + std::to_string(status) +
                             ")");
}

}  // namespace

RenderTarget::RenderTarget(int width, int height, int samples, bool srgb)
    : width_(width), height_(height), samples_(std::max(samples, 1)) {
  if (width <= 0 || height <= 0) throw std::runtime_error("a picture needs a size of at least 1 × 1");
  GLint maxSamples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Clamped to what the driver offers: asking for 16 where the limit is 8 gives 8, and 0 has
  // already become 1. Later code tests this member, not the argument.
  samples_ = std::min(samples_, static_cast<int>(maxSamples));

  glGenFramebuffers(1, &drawFramebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
  const GLenum format = srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
  colour_ = renderbuffer(format, width, height, samples_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  // Same sample count as the colour, since mixed counts would make the framebuffer incomplete.
  depth_ = renderbuffer(GL_DEPTH_COMPONENT24, width, height, samples_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  checkComplete("drawing");
  if (samples_ > 1) {
    glGenFramebuffers(1, &resolveFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer_);
    resolved_ = renderbuffer(format, width, height, 1);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolved_);
    checkComplete("resolving");
  }
  bind();
}

RenderTarget::~RenderTarget() {
  const GLuint framebuffers[] = {drawFramebuffer_, resolveFramebuffer_};
  // Names still 0, as the resolving ones are with one sample, are silently ignored by OpenGL's
  // delete calls.
  glDeleteFramebuffers(2, framebuffers);
  const GLuint renderbuffers[] = {colour_, depth_, resolved_};
  glDeleteRenderbuffers(3, renderbuffers);
}

void RenderTarget::bind() { glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_); }

void RenderTarget::resolveInto(GLuint framebuffer) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void RenderTarget::read(FramePixels& out) {
  GLuint source = drawFramebuffer_;
  // glReadPixels cannot read a multisampled framebuffer, so the samples are first blitted down to
  // one per pixel.
  if (samples_ > 1) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    source = resolveFramebuffer_;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  out.width = width_;
  out.height = height_;
  const size_t row = static_cast<size_t>(width_) * 4;
  out.rgba.resize(row * static_cast<size_t>(height_));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  // OpenGL's rows run bottom up; pictures are stored top down.
  for (size_t top = 0, bottom = static_cast<size_t>(height_) - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(out.rgba.begin() + static_cast<std::ptrdiff_t>(top * row),
                     out.rgba.begin() + static_cast<std::ptrdiff_t>((top + 1) * row),
                     out.rgba.begin() + static_cast<std::ptrdiff_t>(bottom * row));
  glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
}

}  // namespace tf
