/*
 * Turns a world into OpenGL draws in two stages: read() gathers the scene into frame_ and streams
 * its instances to the GPU, then drawView() draws those lists from one viewpoint, so several views
 * can share one read. Near, far and creature meshes share one vertex and one index buffer and are
 * told apart by ranges. Shape shaders are variants chosen by bit flags; useShapes() remembers the
 * current one and sets its per-view uniforms on a switch, so the view must be stored beforehand.
 * Opaque lists, veils and outlines come before the blended list. Construction, drawing and
 * destruction need the GL context current.
 */
#include "engine/render_gl/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/render_gl/creature_mesh.h"
#include "engine/render_gl/gl_shader.h"
#include "engine/render_gl/shader_sources.h"

namespace tf {

namespace {

constexpr int kPatternSize = 64;  // texels a side of the "_MainTex" pattern
// The lights, in linear light: the key from the surface above and behind the viewer, a soft
// ambient that is brighter from above than from the deep, and a cool edge light.
const glm::vec3 kToLight = glm::normalize(glm::vec3{-0.3f, 1.0f, -0.5f});
constexpr glm::vec3 kKey{0.78f, 0.84f, 0.88f};
constexpr glm::vec3 kAmbientUp{0.30f, 0.36f, 0.40f}, kAmbientDown{0.07f, 0.09f, 0.12f};
constexpr glm::vec3 kRim{0.10f, 0.22f, 0.28f};

// Texels a side of the caustic pattern: fine enough that a texel is under two pixels on the
// nearest floor in view, so it is read without filtering (a filtered read is most of the cost
// of a floor pixel on a software rasteriser).
constexpr int kCausticSize = 256;
constexpr float kCausticRepeat = 420;  // scene units per repeat of it on the floor

// While a buffer is bound, GL reads the pointer argument of its attribute and index calls as a
// byte offset into that buffer.
const void* byteOffset(GLsizeiptr bytes) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes)); }

// Soft ripples around 0.8 brightness, from 0.6 to 1 (the shaders' kPatternDarkest): enough to see a
// texture move, never enough to hide a colour.
std::vector<uint8_t> makePattern() {
  std::vector<uint8_t> texels(kPatternSize * kPatternSize * 4);
  const float tau = 2 * glm::pi<float>();
  for (int y = 0; y < kPatternSize; ++y)
    for (int x = 0; x < kPatternSize; ++x) {
      const float u = static_cast<float>(x) / kPatternSize, v = static_cast<float>(y) / kPatternSize;
      // The whole numbers of waves across u and v (2 and 3) make the edges meet under GL_REPEAT.
      // The sum stays within -2 to 2, so the level runs from 153 to 255 and fits a byte.
      const float wave =
          std::sin(tau * (2 * u + 0.5f * std::sin(tau * v))) + std::sin(tau * (3 * v + 0.3f * std::sin(tau * u)));
      const auto level = static_cast<uint8_t>(255 * (0.8f + 0.1f * wave));
      uint8_t* t = &texels[static_cast<size_t>(y * kPatternSize + x) * 4];
      t[0] = t[1] = t[2] = level;
      t[3] = 255;
    }
  return texels;
}

// Divisor 1 moves the attribute on once per instance instead of once per vertex. The pointer call
// records the buffer bound to GL_ARRAY_BUFFER in the bound vertex array, so callers bind both
// first.
void instanceAttribute(GLuint location, GLint components, GLsizei stride, size_t offset) {
  glEnableVertexAttribArray(location);
  glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride, byteOffset(static_cast<GLsizeiptr>(offset)));
  glVertexAttribDivisor(location, 1);
}

// The swim uniforms of a creature kind: side wave, up wave, waves along the body, wing flap; pulse.
std::pair<glm::vec4, float> swimUniforms(SwimStyle style, float waves) {
  switch (style) {
    case SwimStyle::Wave: return {{1, 0, waves, 0}, 0};
    case SwimStyle::WaveUp: return {{0, 1, waves, 0}, 0};
    case SwimStyle::Flap: return {{0, 0, waves, 1}, 0};
    case SwimStyle::Pulse: return {{1, 0, waves, 0}, 1};
    // Leaves the switch for the all-zero result, the same values useShapes sets for plain shapes.
    case SwimStyle::Still: break;
  }
  return {{0, 0, 0, 0}, 0};
}

// Whether the framebuffer bound now stores sRGB (and so encodes what is drawn into it).
bool boundFramebufferIsSrgb() {
  GLint bound = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  // A failed query writes nothing, so this starting value is then the answer.
  GLint encoding = GL_LINEAR;
  // The default framebuffer (binding 0) names its colour buffer GL_BACK_LEFT; a framebuffer object
  // names it GL_COLOR_ATTACHMENT0. The wrong name for the kind is an error.
  glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, bound ? GL_COLOR_ATTACHMENT0 : GL_BACK_LEFT,
                                        GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
  // Reading the error also clears it; otherwise the check that ends the constructor would throw
  // for this query.
  glGetError();  // a context without a default framebuffer cannot say: it is not sRGB then
  return encoding == GL_SRGB;
}

// Points the per-instance attributes of the shape VAO at instance `first` of the bound buffer.
void pointShapeInstances(GLsizeiptr first) {
  // OpenGL 3.3 has no draw call that takes a first instance, so the start is moved by shifting
  // every attribute's offset. A matrix attribute takes one location per column: the model fills 3
  // to 6, the colour is at 7 and the params at 8. For `first` 10, column 1 starts at 10 strides
  // plus the model's offset plus 16 bytes.
  const GLsizei stride = sizeof(ShapeInstance);
  const size_t base = static_cast<size_t>(first) * sizeof(ShapeInstance);
  for (GLuint column = 0; column < 4; ++column)
    instanceAttribute(3 + column, 4, stride, base + offsetof(ShapeInstance, model) + column * sizeof(glm::vec4));
  instanceAttribute(7, 4, stride, base + offsetof(ShapeInstance, color));
  instanceAttribute(8, 4, stride, base + offsetof(ShapeInstance, params));
}

// Bright wandering lines of light, as the waves above focus it: tiles seamlessly.
std::vector<uint8_t> makeCaustics() {
  std::vector<uint8_t> texels(kCausticSize * kCausticSize);
  const float tau = 2 * glm::pi<float>();
  for (int y = 0; y < kCausticSize; ++y)
    for (int x = 0; x < kCausticSize; ++x) {
      const float u = static_cast<float>(x) / kCausticSize, v = static_cast<float>(y) / kCausticSize;
      const float a = std::sin(tau * (3 * u + 0.35f * std::sin(tau * (2 * v + u))));
      const float b = std::sin(tau * (3 * v + 0.35f * std::sin(tau * (2 * u - v))));
      // a + b lies within -2 to 2, so c is 1 where the two waves cancel and 0 where they peak
      // together. Squaring twice gives the fourth power, which thins the bright parts to lines:
      // 0.5 falls to 0.0625 while 1 stays 1.
      float c = 1 - std::abs(a + b) * 0.5f;
      c *= c;
      c *= c;
      texels[static_cast<size_t>(y * kCausticSize + x)] = static_cast<uint8_t>(255 * c);
    }
  return texels;
}

template <class T>
GLsizeiptr bytesOf(const std::vector<T>& list) {
  return static_cast<GLsizeiptr>(list.size() * sizeof(T));
}

}  // namespace

// Leaves the buffer bound to GL_ARRAY_BUFFER, which the glBufferSubData calls after it count on.
// The old contents are gone, so the caller writes everything the frame will draw.
void GlRenderer::StreamBuffer::reserve(GLsizeiptr bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  // Grows to at least double, so slowly rising counts seldom change the size: at capacity 1000 a
  // request for 1100 gives 2000, one for 5000 gives 5000. It does not shrink.
  if (bytes > capacity) capacity = std::max<GLsizeiptr>(bytes, capacity * 2);
  // A fresh store every frame (orphaning), so the driver need not wait for last frame's draws.
  glBufferData(GL_ARRAY_BUFFER, capacity, nullptr, GL_STREAM_DRAW);
}

GlRenderer::GlRenderer() : font_(FontAtlas::defaultFontFile()) {
  if (epoxy_gl_version() < 33) throw std::runtime_error("the renderer needs OpenGL 3.3");
  // Asked before makePrograms, which compiles the answer into the shaders. It describes the
  // framebuffer bound during construction, so the targets drawn into later have to encode the same
  // way.
  srgbFramebuffer_ = boundFramebufferIsSrgb();
  makeMeshes();
  makeTextures();
  makePrograms();
  if (const GLenum error = glGetError(); error != GL_NO_ERROR)
    throw std::runtime_error("OpenGL error " + std::to_string(error) + " while setting up the renderer");
}

GlRenderer::~GlRenderer() {
  const GLuint buffers[] = {meshBuffer_,     indexBuffer_, cornerBuffer_, shapeInstances_.buffer,
                            sprites_.buffer, quads_.buffer};
  // Deletes through the current context, so that must still be the one the objects were made in.
  glDeleteBuffers(6, buffers);
  const GLuint arrays[] = {shapeVao_, spriteVao_, quadVao_};
  glDeleteVertexArrays(3, arrays);
  const GLuint textures[] = {patternTexture_, atlasTexture_, causticTexture_};
  glDeleteTextures(3, textures);
  for (const ShapeProgram& p : shapePrograms_) glDeleteProgram(p.program);
  glDeleteProgram(spriteProgram_);
  glDeleteProgram(quadProgram_);
}

namespace {
// Appends `mesh` to the vertex and index lists and says where it went.
template <class Range>
Range append(const MeshData& mesh, std::vector<MeshVertex>& vertices, std::vector<uint32_t>& indices) {
  // Taken before the lists grow, so the old sizes are the new mesh's start. The indices stay
  // relative to their own mesh: one appended after 100 vertices and 300 indices gets baseVertex
  // 100 and firstIndex 300, and its index 0 reads vertex 100.
  const Range range{static_cast<GLint>(vertices.size()), static_cast<GLsizei>(indices.size()),
                    static_cast<GLsizei>(mesh.indices.size())};
  vertices.insert(vertices.end(), mesh.vertices.begin(), mesh.vertices.end());
  indices.insert(indices.end(), mesh.indices.begin(), mesh.indices.end());
  return range;
}
}  // namespace

void GlRenderer::makeMeshes() {
  // Both details of a shape go into the same lists, so drawShapes changes detail by picking
  // another range, without binding other buffers.
  for (int s = 0; s < kShapeCount; ++s) {
    meshes_[static_cast<size_t>(s)] =
        append<MeshRange>(makeShapeMesh(static_cast<Shape>(s)), meshVertices_, meshIndices_);
    farMeshes_[static_cast<size_t>(s)] =
        append<MeshRange>(makeShapeMesh(static_cast<Shape>(s), Detail::Far), meshVertices_, meshIndices_);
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

  // Bound before the upload because the vertex array stores the index buffer binding made there.
  // The upload also leaves the mesh buffer on GL_ARRAY_BUFFER, from which the pointers below are
  // taken.
  glBindVertexArray(shapeVao_);
  uploadMeshes();
  const GLsizei stride = sizeof(MeshVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(MeshVertex, uv)));
  // Locations 3 to 8 belong to the per-instance attributes of pointShapeInstances, so the vertex
  // attributes go on at 9.
  glEnableVertexAttribArray(9);
  glVertexAttribPointer(9, 1, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(MeshVertex, paint)));
  glEnableVertexAttribArray(10);
  glVertexAttribPointer(10, 2, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(MeshVertex, limb)));

  const float corners[] = {0, 0, 1, 0, 1, 1, 0, 1};  // a triangle fan
  glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  // Sprites and quads share these corners at location 0. Their instance attributes, 1 and 2, are
  // pointed in drawTransparent, as the offsets change with each batch.
  for (GLuint vao : {spriteVao_, quadVao_}) {
    glBindVertexArray(vao);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  }
  glBindVertexArray(0);
}

// Every mesh into the GPU's buffers again; with the shape VAO bound, which keeps the index buffer.
void GlRenderer::uploadMeshes() {
  // glBufferData gives the same buffer names new stores, so the attribute pointers recorded in the
  // vertex array still hold after the buffers grow.
  glBindBuffer(GL_ARRAY_BUFFER, meshBuffer_);
  glBufferData(GL_ARRAY_BUFFER, bytesOf(meshVertices_), meshVertices_.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytesOf(meshIndices_), meshIndices_.data(), GL_STATIC_DRAW);
}

// Finds the mesh of a body at a detail by comparing values, or makes it. The result is an index
// and not a pointer because a later push_back may move the entries.
size_t GlRenderer::creatureMesh(const CreatureBody& body, Detail detail) {
  for (size_t i = 0; i < creatureMeshes_.size(); ++i)
    if (creatureMeshes_[i].detail == detail && creatureMeshes_[i].body == body) return i;
  // A kind not seen before (at this detail): made once, the buffers grow (a scene's kinds all
  // show up early).
  const MeshRange range = append<MeshRange>(makeCreatureMesh(body, detail), meshVertices_, meshIndices_);
  creatureMeshes_.push_back({body, detail, range});
  // Both buffers are sent whole, so a new kind costs an upload of all the meshes so far. Ranges
  // handed out earlier stay right because meshes are only appended.
  glBindVertexArray(shapeVao_);
  uploadMeshes();
  return creatureMeshes_.size() - 1;
}

void GlRenderer::makeTextures() {
  GLuint textures[3];
  glGenTextures(3, textures);
  patternTexture_ = textures[0];
  atlasTexture_ = textures[1];
  causticTexture_ = textures[2];

  const std::vector<uint8_t> caustics = makeCaustics();
  glBindTexture(GL_TEXTURE_2D, causticTexture_);
  // One-byte texels lie in rows without padding, which alignment 1 states whatever the width. The
  // GL default of 4 is put back after the upload.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kCausticSize, kCausticSize, 0, GL_RED, GL_UNSIGNED_BYTE, caustics.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  const std::vector<uint8_t> pattern = makePattern();
  glBindTexture(GL_TEXTURE_2D, patternTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kPatternSize, kPatternSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, pattern.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // Only ever magnified (the water's surface stretches it over thousands of units): no
  // mipmaps, whose level choice costs a software rasteriser dearly on every pixel.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  glBindTexture(GL_TEXTURE_2D, atlasTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_.width(), font_.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
               font_.coverage().data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // This filter reads the smaller levels, so the texture is incomplete until glGenerateMipmap has
  // built them from the image uploaded above.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void GlRenderer::WaterUniforms::locate(GLuint program) {
  // The assignment fills the struct by position, so the names must keep the order of its members.
  // A name the program does not use gives -1, which the glUniform calls silently ignore.
  const auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
  *this = {at("uFogColor"), at("uFogDensity"), at("uShade"), at("uFade"), at("uShafts"), at("uWave"), at("uWaveGlow")};
}

void GlRenderer::WaterUniforms::set(const SceneFrame& f) const {
  // glUniform writes to the program in use, so the caller makes the located one current first.
  glUniform4fv(fogColor, 1, &f.fogColor[0]);
  glUniform1f(fogDensity, f.fogDensity);
  glUniform2fv(shade, 1, &f.water.shade[0]);
  glUniform2fv(fade, 1, &f.water.fade[0]);
  glUniform4fv(shafts, 1, &f.water.shafts[0]);
  glUniform4fv(wave, 1, &f.water.wave[0]);
  glUniform1f(waveGlow, f.water.waveGlow);
}

void GlRenderer::makePrograms() {
  // The #version line has to come before any other code, so the switches are put between it and
  // the shader source. Without an sRGB framebuffer the shaders are told to encode the colour
  // themselves.
  const std::string common =
      std::string("#version 330 core\n") + (srgbFramebuffer_ ? "" : "#define ENCODE_IN_SHADER\n");
  const auto link = [&](const char* name, const std::string& switches, const char* vertex, const char* fragment) {
    return linkProgram(name, (common + switches + vertex).c_str(), (common + switches + fragment).c_str());
  };
  // Only these eleven combinations are linked, and useShapes indexes the array by the same flags;
  // a new combination must be added here before anything draws with it. kTinted sets no define of
  // its own: a tinted variant is one without LIT.
  for (const int variant :
       {kOpaque | kLit, kOpaque | kLit | kTextured, kOpaque | kLit | kCaustics, kOpaque | kLit | kPatternPerVertex,
        kOpaque | kTinted, kOpaque | kTinted | kTextured, kOpaque | kTinted | kPatternPerVertex, int{kTinted},
        kTinted | kTextured, kTinted | kSoftEdges, kTinted | kTextured | kSoftEdges}) {
    std::string switches;
    if (variant & kOpaque) switches += "#define OPAQUE\n";
    if (variant & kLit) switches += "#define LIT\n";
    if (variant & kTextured) switches += "#define TEXTURED\n";
    if (variant & kPatternPerVertex) switches += "#define PATTERN_PER_VERTEX\n";
    if (variant & kSoftEdges) switches += "#define SOFT_EDGES\n";
    if (variant & kCaustics) switches += "#define CAUSTICS\n";
    ShapeProgram& p = shapePrograms_[static_cast<size_t>(variant)];
    p.program = link("shape", switches, shaders::kShapeVertex, shaders::kShapeFragment);
    const auto at = [&](const char* name) { return glGetUniformLocation(p.program, name); };
    p.viewProjection = at("uViewProjection");
    p.outline = at("uOutline");
    p.swim = at("uSwim");
    p.pulse = at("uPulse");
    p.eye = at("uEye");
    p.lit = at("uLit");
    p.veil = at("uVeil");
    p.pattern = at("uPattern");
    p.caustics = at("uCaustics");
    p.causticShift = at("uCausticShift");
    p.causticScale = at("uCausticScale");
    p.toLight = at("uToLight");
    p.key = at("uKey");
    p.ambientUp = at("uAmbientUp");
    p.ambientDown = at("uAmbientDown");
    p.rim = at("uRim");
    p.depth = at("uDepth");
    p.water.locate(p.program);
  }
  spriteProgram_ = link("sprite", "", shaders::kSpriteVertex, shaders::kSpriteFragment);
  quadProgram_ = link("quad", "", shaders::kQuadVertex, shaders::kQuadFragment);
  const auto at = [](GLuint program, const char* name) { return glGetUniformLocation(program, name); };
  spriteUniforms_.view = at(spriteProgram_, "uView");
  spriteUniforms_.projection = at(spriteProgram_, "uProjection");
  spriteUniforms_.eye = at(spriteProgram_, "uEye");
  spriteUniforms_.water.locate(spriteProgram_);
  quadUniforms_ = {at(quadProgram_, "uModelViewProjection"), at(quadProgram_, "uColor"), at(quadProgram_, "uAtlas")};
}

// Writes this frame's instance lists into the stream buffers.
void GlRenderer::upload() {
  // Creatures in runs of one kind (and one stroke), each run one instanced draw.
  creatureScratch_.clear();
  // Both calls append to the one scratch list, so outline instances follow those of the bodies. A
  // run's `first` counts from the start of that list until the creatures' place in the GPU buffer
  // is known.
  const auto gather = [&](const std::vector<CreatureDraw>& draws, std::vector<CreatureRun>& runs) {
    runs.clear();
    // Each draw's kind found once; then by kind, in drawing order within a kind.
    creatureOrder_.clear();
    // creatureMesh may upload a new kind and so bind another array buffer. Gathering therefore has
    // to finish before the instance buffer is reserved and filled.
    for (size_t i = 0; i < draws.size(); ++i)
      creatureOrder_.emplace_back(creatureMesh(draws[i].body->body(), draws[i].far ? Detail::Far : Detail::Near), i);
    // The pairs compare by mesh and then by position in the list, so the order within a kind holds
    // although std::sort is not stable.
    std::sort(creatureOrder_.begin(), creatureOrder_.end());
    for (const auto& [mesh, i] : creatureOrder_) {
      const CreatureDraw& d = draws[i];
      CreatureRun* run = runs.empty() ? nullptr : &runs.back();
      // Stroke and caustics are set for a whole draw, not per instance, so a change in either
      // starts a new run. Three creatures of meshes 2, 2 and 5, the second alone with caustics,
      // make three runs.
      if (!run || run->mesh != mesh || run->swim != d.body->swim || run->waves != d.body->waves ||
          run->caustics != d.caustics) {
        runs.push_back(
            {mesh, d.body->swim, d.body->waves, d.caustics, static_cast<GLsizeiptr>(creatureScratch_.size()), 0});
        run = &runs.back();
      }
      creatureScratch_.push_back(d.instance);
      ++run->count;
    }
  };
  gather(frame_.creatures, creatureRuns_);
  gather(frame_.creatureOutlines, creatureOutlineRuns_);

  GLsizeiptr instances = static_cast<GLsizeiptr>(frame_.transparentShapes.size() + creatureScratch_.size());
  for (size_t s = 0; s < kShapeCount; ++s)
    instances += static_cast<GLsizeiptr>(frame_.opaque[s].size() + frame_.opaqueCaustic[s].size() +
                                         frame_.opaqueTextured[s].size() + frame_.veils[s].size() +
                                         frame_.veilsTextured[s].size() + frame_.outlines[s].size());
  // This total must cover every list put below, or the writes would pass the end of the store. An
  // empty frame still reserves room for one instance.
  shapeInstances_.reserve(std::max<GLsizeiptr>(instances, 1) * static_cast<GLsizeiptr>(sizeof(ShapeInstance)));
  GLsizeiptr at = 0;
  // Copies a list behind the previous ones and returns its start, counted in instances. Lists of
  // 3, 0 and 5 start at 0, 3 and 3 and leave `at` at 8; the empty one gets a start too, but is not
  // drawn.
  const auto put = [&](const std::vector<ShapeInstance>& list) {
    const GLsizeiptr start = at;
    if (!list.empty())
      glBufferSubData(GL_ARRAY_BUFFER, at * static_cast<GLsizeiptr>(sizeof(ShapeInstance)), bytesOf(list), list.data());
    at += static_cast<GLsizeiptr>(list.size());
    return start;
  };
  for (size_t s = 0; s < kShapeCount; ++s) opaqueStart_[s] = put(frame_.opaque[s]);
  for (size_t s = 0; s < kShapeCount; ++s) causticStart_[s] = put(frame_.opaqueCaustic[s]);
  for (size_t s = 0; s < kShapeCount; ++s) texturedStart_[s] = put(frame_.opaqueTextured[s]);
  for (size_t s = 0; s < kShapeCount; ++s) veilStart_[s] = put(frame_.veils[s]);
  for (size_t s = 0; s < kShapeCount; ++s) veilTexturedStart_[s] = put(frame_.veilsTextured[s]);
  for (size_t s = 0; s < kShapeCount; ++s) outlineStart_[s] = put(frame_.outlines[s]);
  transparentStart_ = put(frame_.transparentShapes);
  const GLsizeiptr creaturesStart = put(creatureScratch_);
  // Makes the runs' starts absolute: with the creatures placed at 120, a run that began at 4 now
  // begins at 124.
  for (auto* runs : {&creatureRuns_, &creatureOutlineRuns_})
    for (CreatureRun& run : *runs) run.first += creaturesStart;

  // Binds the sprite buffer in place of the instance buffer, so all shape instances must have been
  // written by now.
  sprites_.reserve(std::max<GLsizeiptr>(bytesOf(frame_.sprites), 1));
  if (!frame_.sprites.empty()) glBufferSubData(GL_ARRAY_BUFFER, 0, bytesOf(frame_.sprites), frame_.sprites.data());
  quads_.reserve(std::max<GLsizeiptr>(bytesOf(frame_.quads), 1));
  if (!frame_.quads.empty()) glBufferSubData(GL_ARRAY_BUFFER, 0, bytesOf(frame_.quads), frame_.quads.data());
}

const GlRenderer::ShapeProgram& GlRenderer::useShapes(int variant) {
  const ShapeProgram& p = shapePrograms_[static_cast<size_t>(variant)];
  // An early return leaves the uniforms as they were last set. Callers that change outline, swim,
  // pulse or veil therefore put them back to 0, or the next draw with this variant would inherit
  // them.
  if (currentShapes_ == variant) return p;
  currentShapes_ = variant;
  glUseProgram(p.program);
  glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, &viewProjection_[0][0]);
  glUniform1f(p.outline, 0);
  glUniform4f(p.swim, 0, 0, 0, 0);
  glUniform1f(p.pulse, 0);
  glUniform3fv(p.eye, 1, &view_.eye[0]);
  glUniform1f(p.lit, (variant & kLit) ? 1.0f : 0.0f);
  glUniform1f(p.veil, 0);
  // Unit 0 holds the pattern and unit 2 the caustics, as drawView binds them; unit 1 is left for
  // the font atlas.
  glUniform1i(p.pattern, 0);
  glUniform1i(p.caustics, 2);
  // The caustics drift slowly and sway, one pattern repeat every kCausticRepeat units.
  const float t = frame_.water.shafts.y;
  // At t = 100 the steady terms give 1.1 and 0.7, and the sine and cosine add at most 0.04 either
  // way.
  const glm::vec2 shift{0.011f * t + 0.04f * std::sin(0.31f * t), 0.007f * t + 0.04f * std::cos(0.23f * t)};
  glUniform2fv(p.causticShift, 1, &shift[0]);
  glUniform1f(p.causticScale, 1.0f / kCausticRepeat);
  glUniform3fv(p.toLight, 1, &kToLight[0]);
  glUniform3fv(p.key, 1, &kKey[0]);
  glUniform3fv(p.ambientUp, 1, &kAmbientUp[0]);
  glUniform3fv(p.ambientDown, 1, &kAmbientDown[0]);
  glUniform3fv(p.rim, 1, &kRim[0]);
  glUniform4fv(p.depth, 1, &frame_.water.depth[0]);
  p.water.set(frame_);
  return p;
}

void GlRenderer::drawMesh(const MeshRange& mesh, GLsizeiptr firstInstance, GLsizei count) {
  if (count == 0) return;
  // The attribute pointers record whichever buffer is bound when they are set, so the instance
  // buffer is bound before they are moved.
  glBindBuffer(GL_ARRAY_BUFFER, shapeInstances_.buffer);
  pointShapeInstances(firstInstance);
  // The index offset is in bytes at 4 per index, so firstIndex 300 becomes 1200. baseVertex is
  // added to each index, which is what lets every mesh keep indices counted from 0.
  glDrawElementsInstancedBaseVertex(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT,
                                    byteOffset(static_cast<GLsizeiptr>(mesh.firstIndex) * 4), count, mesh.baseVertex);
}

void GlRenderer::drawShapes(Shape shape, GLsizeiptr firstInstance, GLsizei count, Detail detail) {
  drawMesh((detail == Detail::Far ? farMeshes_ : meshes_)[static_cast<size_t>(shape)], firstInstance, count);
}

void GlRenderer::drawCreatures(bool outlines) {
  for (const CreatureRun& run : outlines ? creatureOutlineRuns_ : creatureRuns_) {
    // For outlines this is the variant drawView has just made current, so useShapes returns early
    // and keeps the outline uniform at 1.
    const ShapeProgram& p = useShapes(kOpaque | (outlines ? kTinted : run.caustics ? kLit | kCaustics : kLit));
    const auto [swim, pulse] = swimUniforms(run.swim, run.waves);
    glUniform4fv(p.swim, 1, &swim[0]);
    glUniform1f(p.pulse, pulse);
    drawMesh(creatureMeshes_[run.mesh].range, run.first, run.count);
    // The next plain shapes may use this same program and would otherwise swim too.
    glUniform4f(p.swim, 0, 0, 0, 0);
    glUniform1f(p.pulse, 0);
  }
}

void GlRenderer::draw(World& world, int width, int height) {
  read(world, static_cast<float>(width) / static_cast<float>(std::max(height, 1)), true);
  drawView(cameraView(), width, height);
}

void GlRenderer::read(World& world, float aspect, bool cullToView) {
  // Without a camera nothing is uploaded and the list starts stay those of an earlier frame, which
  // is why drawView stops after the clear in that case.
  readScene(world, font_, aspect, frame_, cullToView);
  if (frame_.hasCamera) upload();
}

void GlRenderer::drawView(const EyeView& view, int width, int height) {
  glViewport(0, 0, width, height);
  // Everything before the blended draws is written encoded, as it is, the clear colour too; an
  // sRGB framebuffer encodes the blended draws itself (and blends them in linear light).
  glDisable(GL_FRAMEBUFFER_SRGB);
  glClearColor(frame_.clearColor.r, frame_.clearColor.g, frame_.clearColor.b, 1);
  // glClear obeys the depth mask, so with depth writes off the old depths would survive.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!frame_.hasCamera) {
    // The full path also ends with encoding on, so both ways out leave this state alike.
    if (srgbFramebuffer_) glEnable(GL_FRAMEBUFFER_SRGB);
    return;
  }
  view_ = view;
  viewProjection_ = view.projection * view.view;
  // Matches no variant, so the next useShapes sets its uniforms again for the new view instead of
  // keeping those of the last one.
  currentShapes_ = -1;

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);  // a renderer's later materials draw over its first
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  // Unit 0 is made active last, so later binds without a unit of their own go there.
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, causticTexture_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, patternTexture_);
  glBindVertexArray(shapeVao_);

  useShapes(kOpaque | kLit);
  for (size_t s = 0; s < kShapeCount; ++s)
    drawShapes(static_cast<Shape>(s), opaqueStart_[s], static_cast<GLsizei>(frame_.opaque[s].size()));
  drawCreatures(false);
  // drawShapes uses whichever program is current, and drawCreatures may have left another one, so
  // each group names its variant.
  useShapes(kOpaque | kLit | kCaustics);
  for (size_t s = 0; s < kShapeCount; ++s)
    drawShapes(static_cast<Shape>(s), causticStart_[s], static_cast<GLsizei>(frame_.opaqueCaustic[s].size()));
  drawTextured(kOpaque | kLit, frame_.opaqueTextured, texturedStart_, 0);

  drawVeils();

  // Outlines: the back faces of a slightly grown hull, seen around the shape's edge.
  const ShapeProgram& tinted = useShapes(kOpaque | kTinted);
  glUniform1f(tinted.outline, 1);
  glCullFace(GL_FRONT);
  for (size_t s = 0; s < kShapeCount; ++s)
    drawShapes(static_cast<Shape>(s), outlineStart_[s], static_cast<GLsizei>(frame_.outlines[s].size()));
  drawCreatures(true);
  glCullFace(GL_BACK);
  // Writes to the program in use. That is still the tinted one, because the outlined shapes and
  // creatures share its variant.
  glUniform1f(tinted.outline, 0);

  if (srgbFramebuffer_) glEnable(GL_FRAMEBUFFER_SRGB);
  drawTransparent();
  glBindVertexArray(0);
  glUseProgram(0);
}

// Shapes with the pattern: per vertex on the plane, per pixel on the rest; `veil` 1 for tints
// over the water.
void GlRenderer::drawTextured(int variant, const std::array<std::vector<ShapeInstance>, kShapeCount>& lists,
                              const std::array<GLsizeiptr, kShapeCount>& starts, float veil) {
  for (size_t s = 0; s < kShapeCount; ++s) {
    // Skipped before useShapes, so an empty list does not cost a change of program.
    if (lists[s].empty()) continue;
    const ShapeProgram& p =
        useShapes(variant | (static_cast<Shape>(s) == Shape::Plane ? kPatternPerVertex : kTextured));
    // Set inside the loop because the plane and the other shapes use different programs, each with
    // its own copy of the uniform.
    glUniform1f(p.veil, veil);
    drawShapes(static_cast<Shape>(s), starts[s], static_cast<GLsizei>(lists[s].size()));
    glUniform1f(p.veil, 0);
  }
}

// Tints over the water: blended with the water's colour in the shader, so drawn like opaque
// shapes (and the water pass skips their pixels).
void GlRenderer::drawVeils() {
  const ShapeProgram& p = useShapes(kOpaque | kTinted);
  glUniform1f(p.veil, 1);
  for (size_t s = 0; s < kShapeCount; ++s)
    drawShapes(static_cast<Shape>(s), veilStart_[s], static_cast<GLsizei>(frame_.veils[s].size()));
  // Reset before drawTextured changes the program, since the outlines reuse this variant and need
  // the veil at 0.
  glUniform1f(p.veil, 0);
  drawTextured(kOpaque | kTinted, frame_.veilsTextured, veilTexturedStart_, 1);
}

void GlRenderer::drawTransparent() {
  if (frame_.transparent.empty()) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Depth is still tested but no longer written: opaque shapes hide blended ones, while blended
  // ones do not cut each other out and show in list order.
  glDepthMask(GL_FALSE);

  // The values that hold for the whole view are set once here, so switching batches in the loop
  // only has to change the program.
  glUseProgram(spriteProgram_);
  glUniformMatrix4fv(spriteUniforms_.view, 1, GL_FALSE, &view_.view[0][0]);
  glUniformMatrix4fv(spriteUniforms_.projection, 1, GL_FALSE, &view_.projection[0][0]);
  glUniform3fv(spriteUniforms_.eye, 1, &view_.eye[0]);
  spriteUniforms_.water.set(frame_);
  glUseProgram(quadProgram_);
  glUniform1i(quadUniforms_.atlas, 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, atlasTexture_);
  glActiveTexture(GL_TEXTURE0);

  // The programs were changed without useShapes, so its record no longer tells which one is
  // current.
  currentShapes_ = -1;
  GLuint current = 0;
  const auto use = [&](GLuint program, GLuint vao, bool culled) {
    if (program == current) return;
    current = program;
    // Shape programs are left to useShapes, which needs to see the switch to set its uniforms. For
    // the others its record is cleared, so going back from sprites to the same shape variant binds
    // that program again.
    if (vao != shapeVao_) {
      glUseProgram(program);
      currentShapes_ = -1;
    }
    glBindVertexArray(vao);
    culled ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);  // texts and sprites show from both sides
  };
  for (size_t i = 0; i < frame_.transparent.size(); ++i) {
    // The list keeps its overlay entries at the end: the depth test goes off at the first of them
    // and stays off for the rest.
    if (i == frame_.overlayFrom) glDisable(GL_DEPTH_TEST);  // the HUD shows over everything
    const TransparentDraw& draw = frame_.transparent[i];
    switch (draw.kind) {
      case TransparentDraw::Kind::Shapes: {
        // Without kOpaque there are four outcomes, plain or textured with hard or soft edges, and
        // makePrograms links all four.
        const int variant = (draw.textured ? kTinted | kTextured : kTinted) | (draw.softEdges ? kSoftEdges : 0);
        use(shapePrograms_[static_cast<size_t>(variant)].program, shapeVao_, true);
        useShapes(variant);
        // draw.first counts within the transparent shapes only, so the place of that list in the
        // shared buffer is added.
        drawShapes(draw.shape, transparentStart_ + draw.first, static_cast<GLsizei>(draw.count),
                   draw.far ? Detail::Far : Detail::Near);
        break;
      }
      case TransparentDraw::Kind::Sprites: {
        use(spriteProgram_, spriteVao_, false);
        glBindBuffer(GL_ARRAY_BUFFER, sprites_.buffer);
        // Here draw.first counts sprites; the attributes are shifted to that sprite, and each
        // instance then draws the four shared corners as a fan.
        const size_t base = draw.first * sizeof(Sprite);
        instanceAttribute(1, 4, sizeof(Sprite), base + offsetof(Sprite, position));
        instanceAttribute(2, 4, sizeof(Sprite), base + offsetof(Sprite, color));
        glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(draw.count));
        break;
      }
      case TransparentDraw::Kind::Quads: {
        use(quadProgram_, quadVao_, false);
        // For quads draw.first picks a batch, and the batch holds its own first quad and count.
        // One batch shares a model matrix and a colour, so both are uniforms.
        const QuadBatch& batch = frame_.quadBatches[draw.first];
        const glm::mat4 mvp = viewProjection_ * batch.model;
        glUniformMatrix4fv(quadUniforms_.modelViewProjection, 1, GL_FALSE, &mvp[0][0]);
        const glm::vec4 color = linearColor(batch.color);
        glUniform4fv(quadUniforms_.color, 1, &color[0]);
        glBindBuffer(GL_ARRAY_BUFFER, quads_.buffer);
        const size_t base = batch.first * sizeof(GlyphQuad);
        instanceAttribute(1, 4, sizeof(GlyphQuad), base + offsetof(GlyphQuad, rect));
        instanceAttribute(2, 4, sizeof(GlyphQuad), base + offsetof(GlyphQuad, uv));
        glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(batch.count));
        break;
      }
    }
  }
  // Undoes what the loop may have left: culling off after sprites or quads, and the depth test off
  // after the overlay.
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace tf
