#pragma once
// Compiling the renderer's GLSL programs; needs a current OpenGL context.
#include <epoxy/gl.h>

namespace tf {

// Compiles and links a program; throws std::runtime_error with the driver's log on failure.
GLuint linkProgram(const char* name, const char* vertexSource, const char* fragmentSource);

}  // namespace tf
