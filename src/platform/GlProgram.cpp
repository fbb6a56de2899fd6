/*
 * Builds GL programs from source text: LinkProgram compiles both stages through CompileShader, and
 * a failed step deletes what was made so far and returns 0. Success leaves err untouched, so
 * callers test the returned id. A GL context must be current.
 */
#include "platform/GlProgram.h"

namespace kestrio::gl {

GLuint CompileShader(GLenum type, const char* src, std::string& err) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[1024];
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    err = std::string("shader: ") + buf;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint LinkProgram(const char* vs, const char* fs, std::string& err) {
  GLuint v = CompileShader(GL_VERTEX_SHADER, vs, err);
  if (!v) return 0;
  GLuint f = CompileShader(GL_FRAGMENT_SHADER, fs, err);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Deleting an attached shader only flags it; GL keeps it until the program goes.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[1024];
    glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
    err = std::string("link: ") + buf;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace kestrio::gl
