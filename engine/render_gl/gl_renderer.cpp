#include "engine/render_gl/gl_renderer.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/render_gl/gl_shader.h"
#include "engine/render_gl/shader_sources.h"

namespace tf {

namespace {

constexpr int kPatternSize = 64;  // texels a side of the "_MainTex" pattern
const glm::vec3 kToLight = glm::normalize(glm::vec3{-0.3f, 1.0f, -0.5f});  // from above, behind the viewer

const void* byteOffset(GLsizeiptr bytes) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes)); }

// Soft ripples around 0.8 brightness: enough to see a texture move, never enough to hide a colour.
std::vector<uint8_t> makePattern() {
  std::vector<uint8_t> texels(kPatternSize * kPatternSize * 4);
  const float tau = 2 * glm::pi<float>();
  for (int y = 0; y < kPatternSize; ++y)
    for (int x = 0; x < kPatternSize; ++x) {
      const float u = static_cast<float>(x) / kPatternSize, v = static_cast<float>(y) / kPatternSize;
      const float wave = std::sin(tau * (2 * u + 0.5f * std::sin(tau * v))) + std::sin(tau * (3 * v + 0.3f * std::sin(tau * u)));
      const auto level = static_cast<uint8_t>(255 * (0.8f + 0.1f * wave));
      uint8_t* t = &texels[static_cast<size_t>(y * kPatternSize + x) * 4];
      t[0] = t[1] = t[2] = level;
      t[3] = 255;
    }
  return texels;
}

void instanceAttribute(GLuint location, GLint components, GLsizei stride, size_t offset) {
  glEnableVertexAttribArray(location);
  glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride, byteOffset(static_cast<GLsizeiptr>(offset)));
  glVertexAttribDivisor(location, 1);
}

// Points the per-instance attributes of the shape VAO at instance `first` of the bound buffer.
void pointShapeInstances(GLsizeiptr first) {
  const GLsizei stride = sizeof(ShapeInstance);
  const size_t base = static_cast<size_t>(first) * sizeof(ShapeInstance);
  for (GLuint column = 0; column < 4; ++column)
    instanceAttribute(3 + column, 4, stride, base + offsetof(ShapeInstance, model) + column * sizeof(glm::vec4));
  instanceAttribute(7, 4, stride, base + offsetof(ShapeInstance, color));
  instanceAttribute(8, 4, stride, base + offsetof(ShapeInstance, params));
}

template <class T>
GLsizeiptr bytesOf(const std::vector<T>& list) {
  return static_cast<GLsizeiptr>(list.size() * sizeof(T));
}

}  // namespace

void GlRenderer::StreamBuffer::reserve(GLsizeiptr bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  if (bytes > capacity) capacity = std::max<GLsizeiptr>(bytes, capacity * 2);
  // A fresh store every frame (orphaning), so the driver need not wait for last frame's draws.
  glBufferData(GL_ARRAY_BUFFER, capacity, nullptr, GL_STREAM_DRAW);
}

GlRenderer::GlRenderer() : font_(FontAtlas::defaultFontFile()) {
  if (epoxy_gl_version() < 33) throw std::runtime_error("the renderer needs OpenGL 3.3");
  makeMeshes();
  makeTextures();
  makePrograms();
  if (const GLenum error = glGetError(); error != GL_NO_ERROR)
    throw std::runtime_error("OpenGL error " + std::to_string(error) + " while setting up the renderer");
}

GlRenderer::~GlRenderer() {
  const GLuint buffers[] = {meshBuffer_, indexBuffer_, cornerBuffer_, shapeInstances_.buffer, sprites_.buffer, quads_.buffer};
  glDeleteBuffers(6, buffers);
  const GLuint arrays[] = {shapeVao_, spriteVao_, quadVao_};
  glDeleteVertexArrays(3, arrays);
  const GLuint textures[] = {patternTexture_, atlasTexture_};
  glDeleteTextures(2, textures);
  glDeleteProgram(shapeProgram_);
  glDeleteProgram(spriteProgram_);
  glDeleteProgram(quadProgram_);
}

void GlRenderer::makeMeshes() {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  for (int s = 0; s < kShapeCount; ++s) {
    MeshData mesh = makeShapeMesh(static_cast<Shape>(s));
    meshes_[static_cast<size_t>(s)] = {static_cast<GLint>(vertices.size()), static_cast<GLsizei>(indices.size()),
                                       static_cast<GLsizei>(mesh.indices.size())};
    vertices.insert(vertices.end(), mesh.vertices.begin(), mesh.vertices.end());
    indices.insert(indices.end(), mesh.indices.begin(), mesh.indices.end());
  }
  GLuint buffers[6];
  glGenBuffers(6, buffers);
  meshBuffer_ = buffers[0];
  indexBuffer_ = buffers[1];
  cornerBuffer_ = buffers[2];
  shapeInstances_.buffer = buffers[3];
  sprites_.buffer = buffers[4];
  quads_.buffer = buffers[5];
  GLuint arrays[3];
  glGenVertexArrays(3, arrays);
  shapeVao_ = arrays[0];
  spriteVao_ = arrays[1];
  quadVao_ = arrays[2];

  glBindVertexArray(shapeVao_);
  glBindBuffer(GL_ARRAY_BUFFER, meshBuffer_);
  glBufferData(GL_ARRAY_BUFFER, bytesOf(vertices), vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytesOf(indices), indices.data(), GL_STATIC_DRAW);
  const GLsizei stride = sizeof(MeshVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(MeshVertex, uv)));

  const float corners[] = {0, 0, 1, 0, 1, 1, 0, 1};  // a triangle fan
  glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  for (GLuint vao : {spriteVao_, quadVao_}) {
    glBindVertexArray(vao);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  }
  glBindVertexArray(0);
}
void GlRenderer::makeTextures() {
  GLuint textures[2];
  glGenTextures(2, textures);
  patternTexture_ = textures[0];
  atlasTexture_ = textures[1];

  const std::vector<uint8_t> pattern = makePattern();
  glBindTexture(GL_TEXTURE_2D, patternTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kPatternSize, kPatternSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, pattern.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glGenerateMipmap(GL_TEXTURE_2D);

  glBindTexture(GL_TEXTURE_2D, atlasTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_.width(), font_.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
               font_.coverage().data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void GlRenderer::makePrograms() {
  shapeProgram_ = linkProgram("shape", shaders::kShapeVertex, shaders::kShapeFragment);
  spriteProgram_ = linkProgram("sprite", shaders::kSpriteVertex, shaders::kSpriteFragment);
  quadProgram_ = linkProgram("quad", shaders::kQuadVertex, shaders::kQuadFragment);
  const auto at = [](GLuint program, const char* name) { return glGetUniformLocation(program, name); };
  shapeUniforms_ = {at(shapeProgram_, "uViewProjection"), at(shapeProgram_, "uOutline"),   at(shapeProgram_, "uEye"),
                    at(shapeProgram_, "uToLight"),        at(shapeProgram_, "uFogColor"),  at(shapeProgram_, "uFogDensity"),
                    at(shapeProgram_, "uPattern")};
  spriteUniforms_ = {at(spriteProgram_, "uView"), at(spriteProgram_, "uProjection"), at(spriteProgram_, "uFogColor"),
                     at(spriteProgram_, "uFogDensity")};
  quadUniforms_ = {at(quadProgram_, "uModelViewProjection"), at(quadProgram_, "uColor"), at(quadProgram_, "uAtlas")};
}

// Writes this frame's instance lists into the stream buffers.
void GlRenderer::upload() {
  GLsizeiptr instances = static_cast<GLsizeiptr>(frame_.transparentShapes.size());
  for (int s = 0; s < kShapeCount; ++s)
    instances += static_cast<GLsizeiptr>(frame_.opaque[static_cast<size_t>(s)].size() + frame_.outlines[static_cast<size_t>(s)].size());
  shapeInstances_.reserve(std::max<GLsizeiptr>(instances, 1) * static_cast<GLsizeiptr>(sizeof(ShapeInstance)));
  GLsizeiptr at = 0;
  const auto put = [&](const std::vector<ShapeInstance>& list) {
    const GLsizeiptr start = at;
    if (!list.empty()) glBufferSubData(GL_ARRAY_BUFFER, at * static_cast<GLsizeiptr>(sizeof(ShapeInstance)), bytesOf(list), list.data());
    at += static_cast<GLsizeiptr>(list.size());
    return start;
  };
  for (size_t s = 0; s < kShapeCount; ++s) opaqueStart_[s] = put(frame_.opaque[s]);
  for (size_t s = 0; s < kShapeCount; ++s) outlineStart_[s] = put(frame_.outlines[s]);
  transparentStart_ = put(frame_.transparentShapes);

  sprites_.reserve(std::max<GLsizeiptr>(bytesOf(frame_.sprites), 1));
  if (!frame_.sprites.empty()) glBufferSubData(GL_ARRAY_BUFFER, 0, bytesOf(frame_.sprites), frame_.sprites.data());
  quads_.reserve(std::max<GLsizeiptr>(bytesOf(frame_.quads), 1));
  if (!frame_.quads.empty()) glBufferSubData(GL_ARRAY_BUFFER, 0, bytesOf(frame_.quads), frame_.quads.data());
}

void GlRenderer::drawShapes(Shape shape, GLsizeiptr firstInstance, GLsizei count) {
  if (count == 0) return;
  glBindBuffer(GL_ARRAY_BUFFER, shapeInstances_.buffer);
  pointShapeInstances(firstInstance);
  const MeshRange& mesh = meshes_[static_cast<size_t>(shape)];
  glDrawElementsInstancedBaseVertex(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT,
                                    byteOffset(static_cast<GLsizeiptr>(mesh.firstIndex) * 4), count, mesh.baseVertex);
}

void GlRenderer::draw(World& world, int width, int height) {
  read(world, static_cast<float>(width) / static_cast<float>(std::max(height, 1)));
  drawView(cameraView(), width, height);
}

void GlRenderer::read(World& world, float aspect) {
  readScene(world, font_, aspect, frame_);
  if (frame_.hasCamera) upload();
}

void GlRenderer::drawView(const EyeView& view, int width, int height) {
  glViewport(0, 0, width, height);
  glClearColor(frame_.clearColor.r, frame_.clearColor.g, frame_.clearColor.b, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!frame_.hasCamera) return;
  view_ = view;
  viewProjection_ = view.projection * view.view;

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);  // a renderer's later materials draw over its first
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);

  glUseProgram(shapeProgram_);
  glUniformMatrix4fv(shapeUniforms_.viewProjection, 1, GL_FALSE, &viewProjection_[0][0]);
  glUniform1f(shapeUniforms_.outline, 0);
  glUniform3fv(shapeUniforms_.eye, 1, &view_.eye[0]);
  glUniform3fv(shapeUniforms_.toLight, 1, &kToLight[0]);
  glUniform4fv(shapeUniforms_.fogColor, 1, &frame_.fogColor[0]);
  glUniform1f(shapeUniforms_.fogDensity, frame_.fogDensity);
  glUniform1i(shapeUniforms_.pattern, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, patternTexture_);
  glBindVertexArray(shapeVao_);
  for (size_t s = 0; s < kShapeCount; ++s)
    drawShapes(static_cast<Shape>(s), opaqueStart_[s], static_cast<GLsizei>(frame_.opaque[s].size()));

  // Outlines: the back faces of a slightly grown hull, seen around the shape's edge.
  glUniform1f(shapeUniforms_.outline, 1);
  glCullFace(GL_FRONT);
  for (size_t s = 0; s < kShapeCount; ++s)
    drawShapes(static_cast<Shape>(s), outlineStart_[s], static_cast<GLsizei>(frame_.outlines[s].size()));
  glCullFace(GL_BACK);
  glUniform1f(shapeUniforms_.outline, 0);

  drawTransparent();
  glBindVertexArray(0);
  glUseProgram(0);
}

void GlRenderer::drawTransparent() {
  if (frame_.transparent.empty()) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);

  glUseProgram(spriteProgram_);
  glUniformMatrix4fv(spriteUniforms_.view, 1, GL_FALSE, &view_.view[0][0]);
  glUniformMatrix4fv(spriteUniforms_.projection, 1, GL_FALSE, &view_.projection[0][0]);
  glUniform4fv(spriteUniforms_.fogColor, 1, &frame_.fogColor[0]);
  glUniform1f(spriteUniforms_.fogDensity, frame_.fogDensity);
  glUseProgram(quadProgram_);
  glUniform1i(quadUniforms_.atlas, 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, atlasTexture_);
  glActiveTexture(GL_TEXTURE0);

  GLuint current = 0;
  const auto use = [&](GLuint program, GLuint vao, bool culled) {
    if (program == current) return;
    current = program;
    glUseProgram(program);
    glBindVertexArray(vao);
    culled ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);  // texts and sprites show from both sides
  };
  for (size_t i = 0; i < frame_.transparent.size(); ++i) {
    if (i == frame_.overlayFrom) glDisable(GL_DEPTH_TEST);  // the HUD shows over everything
    const TransparentDraw& draw = frame_.transparent[i];
    switch (draw.kind) {
      case TransparentDraw::Kind::Shapes:
        use(shapeProgram_, shapeVao_, true);
        drawShapes(draw.shape, transparentStart_ + draw.first, static_cast<GLsizei>(draw.count));
        break;
      case TransparentDraw::Kind::Sprites: {
        use(spriteProgram_, spriteVao_, false);
        glBindBuffer(GL_ARRAY_BUFFER, sprites_.buffer);
        const size_t base = draw.first * sizeof(Sprite);
        instanceAttribute(1, 4, sizeof(Sprite), base + offsetof(Sprite, position));
        instanceAttribute(2, 4, sizeof(Sprite), base + offsetof(Sprite, color));
        glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(draw.count));
        break;
      }
      case TransparentDraw::Kind::Quads: {
        use(quadProgram_, quadVao_, false);
        const QuadBatch& batch = frame_.quadBatches[draw.first];
        const glm::mat4 mvp = viewProjection_ * batch.model;
        glUniformMatrix4fv(quadUniforms_.modelViewProjection, 1, GL_FALSE, &mvp[0][0]);
        glUniform4fv(quadUniforms_.color, 1, &batch.color[0]);
        glBindBuffer(GL_ARRAY_BUFFER, quads_.buffer);
        const size_t base = batch.first * sizeof(GlyphQuad);
        instanceAttribute(1, 4, sizeof(GlyphQuad), base + offsetof(GlyphQuad, rect));
        instanceAttribute(2, 4, sizeof(GlyphQuad), base + offsetof(GlyphQuad, uv));
        glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(batch.count));
        break;
      }
    }
  }
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace tf
