/*
 * Ties a directory on disk to one object's lifetime: the constructor makes it, write() fills it,
 * the destructor deletes it.
 */
#pragma once
// A level folder of its own for each test, removed afterwards.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace hush::testing {

class TempLevel {
 public:
  TempLevel() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hush-media-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
    dir_ = mkdtemp(pattern.data());
  }
  ~TempLevel() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // A copy's destructor would delete the folder while the other object still uses it.
  TempLevel(const TempLevel&) = delete;
  TempLevel& operator=(const TempLevel&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  void write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace hush::testing
