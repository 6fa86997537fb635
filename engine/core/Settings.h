#pragma once
// Stored settings: integers by key, kept across runs in one small text file,
// settings.txt in the data folder:
//   1. the folder given to Settings::setDirectory, if any;
//   2. else $HUSH_DATA_DIR, if set and not empty;
//   3. else, when $HUSH_DATA_DIR_FOR_TESTS is set (CTest sets it), a fresh
//      folder per process under the system temp folder, removed at exit, so
//      tests never see or change a player's data (a test that needs values
//      to outlive one process sets HUSH_DATA_DIR);
//   4. else $XDG_DATA_HOME/hush, if XDG_DATA_HOME is an absolute path;
//   5. else ~/.local/share/hush.
// The file holds one `key=value` line per key; key bytes other than
// A-Z a-z 0-9 _ . - are written as %XX, so any key text round-trips and keys
// never reach a file name. Every write replaces the file atomically (temp
// file, fsync, rename, fsync of the folder), so a crash leaves the old or the
// new contents. An unreadable or corrupt file is logged as a warning and read
// as empty; the next write replaces it. One process is meant to own a folder.

#include <filesystem>
#include <string_view>

namespace hush {

class Settings {
 public:
  // 0 when the key is absent.
  static int getInt(std::string_view key);
  // Returns false (and logs an error) when the file could not be written; the
  // value is then still held for the rest of the run.
  static bool setInt(std::string_view key, int value);
  static bool hasKey(std::string_view key);
  // Absent keys are fine; returns false only when the file could not be written.
  static bool deleteKey(std::string_view key);

  // An empty path goes back to the environment's choice. Values are read
  // again from the new folder on next use.
  static void setDirectory(const std::filesystem::path& directory);
  static std::filesystem::path directory();
  static std::filesystem::path filePath();
  // Drops what is held in memory, so the next use reads the file again.
  static void reload();

  static constexpr const char* FileName = "settings.txt";
};

}  // namespace hush
