#pragma once
// A level folder of a test's own, written from texts and removed afterwards;
// unique per run, so parallel runs do not meet.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace hush::testing {

class TempLevel {
 public:
  TempLevel() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/hush-level-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    folder_ = pattern;
  }
  ~TempLevel() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  TempLevel(const TempLevel&) = delete;
  TempLevel& operator=(const TempLevel&) = delete;

  // Writes (or replaces) a file below the folder, making its folders.
  const TempLevel& write(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path p = folder_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return *this;
  }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace hush::testing
