#pragma once
// A linked GL program built from one of the shader library's sources.
// Used inside the render module only; no GL header is needed to include it.

#include <string>
#include <utility>
#include <vector>

#include "engine/render/ShaderLibrary.h"

namespace hush::render {

class GlProgram {
 public:
  GlProgram() = default;
  // Throws std::runtime_error with the compiler's log on failure.
  GlProgram(const ShaderSource& source, bool gles, const std::string& defines = "");
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  unsigned id() const { return id_; }
  // The uniform's location (-1 when the program has none of that name),
  // asked of GL once per name: the driver's lookup is a string search.
  int uniform(const char* name) const;

  // Returns 0 and fills log on failure.
  static unsigned build(const ShaderSource& source, bool gles, std::string* log, const std::string& defines = "");
  static void destroy(unsigned program);

 private:
  unsigned id_ = 0;
  mutable std::vector<std::pair<std::string, int>> locations_;
};

}  // namespace hush::render
