/*
 * Compiles and links shader pairs and looks up their uniforms. build() puts the same prelude and
 * defines before both stages, and on a failure deletes what it had made, writes the log and
 * returns 0; the constructor turns that 0 into an exception.
 */
#include "engine/render/GlProgram.h"

#include <stdexcept>

#include <epoxy/gl.h>

namespace hush::render {
namespace {

GLuint compile(GLenum kind, const std::string& text, std::string* log) {
  GLuint s = glCreateShader(kind);
  const char* src = text.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // The length may be 0 when there is no log; one character at least keeps the buffer valid.
    std::string text_(static_cast<std::size_t>(std::max(len, 1)), '\0');
    glGetShaderInfoLog(s, len, nullptr, text_.data());
    if (log) *log = (kind == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + text_;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

unsigned GlProgram::build(const ShaderSource& source, bool gles, std::string* log, const std::string& defines) {
  const std::string prelude = shaderPrelude(gles) + defines;
  GLuint vs = compile(GL_VERTEX_SHADER, prelude + source.vertex, log);
  if (!vs) return 0;
  GLuint fs = compile(GL_FRAGMENT_SHADER, prelude + source.fragment, log);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // GL only marks an attached shader for deletion and frees it with the program, so this suits a
  // good link and a failed one alike.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::string text(static_cast<std::size_t>(std::max(len, 1)), '\0');
    glGetProgramInfoLog(p, len, nullptr, text.data());
    if (log) *log = "link: " + text;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

void GlProgram::destroy(unsigned program) {
  if (program) glDeleteProgram(program);
}

GlProgram::GlProgram(const ShaderSource& source, bool gles, const std::string& defines) {
  std::string log;
  id_ = build(source, gles, &log, defines);
  if (!id_) throw std::runtime_error(std::string("shader '") + source.name + "' does not build: " + log);
}

GlProgram::~GlProgram() { destroy(id_); }

int GlProgram::uniform(const char* name) const {
  // A handful of names per program: a short scan beats hashing.
  for (const auto& [known, location] : locations_)
    if (known == name) return location;
  const int location = glGetUniformLocation(id_, name);
  // A location of -1 is kept too, so a missing name is not asked for again; glUniform calls ignore
  // -1.
  locations_.emplace_back(name, location);
  return location;
}

}  // namespace hush::render
