#pragma once
// Shader compile and link for the GL drawing code (the scene and the UI).
// Internal to src/platform: only files that already talk to GL include it.
#include <GLES3/gl3.h>

#include <string>

namespace kestrio::gl {

// A compiled shader, or 0 with err set to "shader: " and the compiler's log.
GLuint CompileShader(GLenum type, const char* src, std::string& err);

// A linked program from vertex and fragment sources, or 0 with err set to the
// compiler's or linker's ("link: ") log. The shaders are released either way.
GLuint LinkProgram(const char* vs, const char* fs, std::string& err);

}  // namespace kestrio::gl
