/*
 * Turns GLSL source into a linked program, with each failure thrown as an exception carrying the
 * driver's log. linkProgram() compiles both stages through compile(), then links them; both read
 * their log through infoLog().
 */
#include "engine/render_gl/gl_shader.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tf {

namespace {

std::string infoLog(GLuint object, bool program) {
  GLint length = 0;
  program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length) : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // The length GL reports counts the closing null, so a log of 20 characters gives 21 bytes here.
  // With no log it is 0, and the string still gets one null byte.
  std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
  program ? glGetProgramInfoLog(object, length, nullptr, log.data())
          : glGetShaderInfoLog(object, length, nullptr, log.data());
  return log;
}

GLuint compile(const char* name, GLenum stage, const char* source) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    // The log is read first, since it goes with the shader when that is deleted.
    const std::string log = infoLog(shader, false);
    glDeleteShader(shader);
    throw std::runtime_error(std::string("shader ") + name + " does not compile: " + log);
  }
  return shader;
}

}  // namespace

GLuint linkProgram(const char* name, const char* vertexSource, const char* fragmentSource) {
  const GLuint vertex = compile(name, GL_VERTEX_SHADER, vertexSource);
  const GLuint fragment = compile(name, GL_FRAGMENT_SHADER, fragmentSource);
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // An attached shader is only marked for deletion: it lives until the program is deleted, so this
  // needs no repeat on the failure path.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    const std::string log = infoLog(program, true);
    glDeleteProgram(program);
    throw std::runtime_error(std::string("program ") + name + " does not link: " + log);
  }
  return program;
}

}  // namespace tf
