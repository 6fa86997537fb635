/*
 * Keeps integer settings in one in-memory map, filled from the settings file on first use and
 * written back whole by setInt, and by deleteKey when it removed something. The public methods
 * share one State and hold its mutex while they use it; filePath gets there through directory. A
 * lookup goes through values, which picks the folder, loads the file and clears leftover temporary
 * files. Changing the folder or reloading just drops the map, so the reading, and any warning,
 * comes with the next access.
 */
#include "engine/core/Settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "engine/core/Log.h"

namespace hush {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "# hush settings: key=value, one per line; %XX escapes key bytes";
// Shared by save and removeStaleTemps, so that a temporary file left by one run is recognised by a
// later one.
constexpr std::string_view kTempPrefix = "settings.txt.tmp.";
// A settings file is a few lines; anything far larger is not ours.
constexpr std::uintmax_t kMaxFileSize = 1 << 20;

struct State {
  std::mutex mutex;
  fs::path explicitDirectory;
  // A loaded but empty map differs from nullopt: it records that the file was already tried, so a
  // missing file is not looked for again on each lookup.
  std::optional<std::map<std::string, int>> values;  // empty until loaded
};

// Built on the first call, so settings can also be used while other static objects are being
// initialised.
State& state() {
  static State s;
  return s;
}

// Ranges are spelt out so that the result does not depend on the locale, as isalnum would.
bool isPlainKeyByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
}

// Works byte by byte: `a b` becomes `a%20b`. Since '=', '#', '%' and line breaks are escaped as
// well, parse can split at the first '=' and skip lines that start with '#'.
std::string escapeKey(std::string_view key) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : key) {
    // Where char is signed, bytes from 0x80 up are negative and would index before kHex without
    // this cast.
    const auto c = static_cast<unsigned char>(ch);
    if (isPlainKeyByte(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reverses escapeKey. A raw byte outside the plain set, or a '%' without two hex digits after it,
// rejects the key; lower-case digits are accepted.
std::optional<std::string> unescapeKey(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (isPlainKeyByte(c)) {
      out += text[i];
    } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      // For `%2F` this is 2 * 16 + 15 = 47, the byte of '/'.
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// Parses the whole file; nullopt with `problem` set when it is not ours.
std::optional<std::map<std::string, int>> parse(const std::string& text, std::string& problem) {
  std::map<std::string, int> values;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::size_t eq = line.find('=');
    const auto key = eq == std::string::npos ? std::nullopt : unescapeKey(std::string_view(line).substr(0, eq));
    int value = 0;
    bool valueOk = false;
    if (key) {
      const char* first = line.data() + eq + 1;
      const char* last = line.data() + line.size();
      // from_chars skips no blanks, takes no plus sign and reports overflow, and the test of `end`
      // refuses trailing text, so `a= 5`, `a=5x` and `a=99999999999` all fail.
      const auto [end, ec] = std::from_chars(first, last, value);
      valueOk = ec == std::errc() && end == last && first != last;
    }
    if (!key || !valueOk) {
      problem = "line " + std::to_string(number) + " is not key=integer";
      return std::nullopt;
    }
    // Compares decoded keys, so `a=1` followed by `%61=2` counts as a repeat.
    if (!values.emplace(*key, value).second) {
      problem = "line " + std::to_string(number) + " repeats a key";
      return std::nullopt;
    }
  }
  return values;
}

// The map iterates in key order, so equal contents give identical files.
std::string serialise(const std::map<std::string, int>& values) {
  std::string out(kHeader);
  out += '\n';
  for (const auto& [key, value] : values) {
    out += escapeKey(key);
    out += '=';
    out += std::to_string(value);
    out += '\n';
  }
  return out;
}

fs::path homeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return fs::current_path();
}

// One folder per test process, removed when that process exits, so that
// tests running side by side never share or leave behind stored values.
const fs::path& testDirectory() {
  static const fs::path dir = [] {
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec) tmp = "/tmp";
    return tmp / ("hush-test-data-" + std::to_string(getpid()));
  }();
  static const pid_t owner = getpid();
  // Exit handlers and static destructors run in reverse order of registration, so `dir`, built
  // earlier, still exists when this handler uses it.
  static const bool cleanup = std::atexit([] {
                                if (getpid() != owner) return;  // a forked child leaves its parent's folder alone
                                std::error_code ignored;
                                fs::remove_all(dir, ignored);
                              }) == 0;
  (void)cleanup;
  return dir;
}

// Expects the mutex to be held. The environment is consulted on each call; only the test folder is
// remembered.
fs::path resolveDirectory(const State& s) {
  if (!s.explicitDirectory.empty()) return s.explicitDirectory;
  if (const char* dir = std::getenv("HUSH_DATA_DIR"); dir && *dir) return dir;
  if (const char* forTests = std::getenv("HUSH_DATA_DIR_FOR_TESTS"); forTests && *forTests) {
    return testDirectory();
  }
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / "hush";
  }
  return homeDirectory() / ".local" / "share" / "hush";
}

// A missing file is the normal first run and gives an empty map without a warning.
std::map<std::string, int> load(const fs::path& file) {
  std::error_code ec;
  const auto status = fs::status(file, ec);
  if (ec || !fs::exists(status)) {
    if (ec && ec != std::errc::no_such_file_or_directory) {
      log::warning("Settings: could not read " + file.string() + ": " + ec.message() +
                   "; starting with no stored settings");
    }
    return {};
  }
  // Only a regular file is asked for its size; anything else gets 0 here and is turned down by the
  // next test.
  const auto size = fs::is_regular_file(status) ? fs::file_size(file, ec) : 0;
  std::ifstream in(file, std::ios::binary);
  if (!fs::is_regular_file(status) || ec || !in) {
    log::warning("Settings: could not read " + file.string() + "; starting with no stored settings");
    return {};
  }
  // The limit is 1048576 bytes, inclusive, and is tested before the contents are pulled into
  // memory.
  if (size > kMaxFileSize) {
    log::warning("Settings: " + file.string() + " is corrupt (too large); starting with no stored settings");
    return {};
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    log::warning("Settings: could not read " + file.string() + "; starting with no stored settings");
    return {};
  }
  std::string problem;
  // All or nothing: a single bad line discards the good ones too.
  auto values = parse(text.str(), problem);
  if (!values) {
    log::warning("Settings: " + file.string() + " is corrupt (" + problem + "); starting with no stored settings");
    return {};
  }
  return *values;
}

// Leftovers of writes that were cut short; they never hold the live value.
void removeStaleTemps(const fs::path& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(kTempPrefix)) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

// Expects the mutex to be held. The reference is good until setDirectory or reload resets the map,
// so it must not outlive the lock.
std::map<std::string, int>& values(State& s) {
  if (!s.values) {
    const fs::path dir = resolveDirectory(s);
    s.values = load(dir / Settings::FileName);
    removeStaleTemps(dir);
  }
  return *s.values;
}

// write may take fewer bytes than asked, so the loop drops the part written and goes on. After
// false, errno still holds the cause for save to report.
bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The order of steps matters: the data is synced before the rename, or a crash could leave the
// final name on contents that never reached the disk.
bool save(const State& s, const std::map<std::string, int>& values) {
  const fs::path dir = resolveDirectory(s);
  const fs::path file = dir / Settings::FileName;
  auto fail = [&](const char* what, int err) {
    log::error("Settings: could not save " + file.string() + ": " + what + " (" + std::strerror(err) + ")");
    return false;
  };

  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    log::error("Settings: could not create " + dir.string() + ": " + ec.message());
    return false;
  }
  // In the same folder as the target, because rename cannot cross file systems. mkstemp fills in
  // the six X in place, hence the mutable string.
  std::string tempPath = (dir / (std::string(kTempPrefix) + "XXXXXX")).string();
  const int fd = mkstemp(tempPath.data());
  if (fd < 0) return fail("cannot create a temporary file", errno);
  const std::string data = serialise(values);
  int err = 0;
  // `err` keeps the first failure, since later calls may overwrite errno, and once set it also
  // prevents the rename.
  if (!writeAll(fd, data) || ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(tempPath.c_str(), file.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(tempPath.c_str());
    return fail("cannot write and replace the file", err);
  }
  // The rename is durable only once the folder itself is on disk.
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place here, so failure from this point on means only that the
  // replacement may not survive a power loss.
  if (dirFd < 0) return fail("cannot open the folder to sync it", errno);
  if (::fsync(dirFd) != 0) err = errno;
  ::close(dirFd);
  if (err != 0) return fail("cannot sync the folder", err);
  return true;
}

}  // namespace

int Settings::getInt(std::string_view key) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  const auto& v = values(s);
  const auto it = v.find(std::string(key));
  // A stored 0 looks the same as an absent key; hasKey tells them apart.
  return it == v.end() ? 0 : it->second;
}

bool Settings::hasKey(std::string_view key) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return values(s).count(std::string(key)) != 0;
}

bool Settings::setInt(std::string_view key, int value) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  auto& v = values(s);
  v[std::string(key)] = value;
  return save(s, v);
}

bool Settings::deleteKey(std::string_view key) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  auto& v = values(s);
  // Nothing changed, so the file is not rewritten.
  if (v.erase(std::string(key)) == 0) return true;
  return save(s, v);
}

void Settings::setDirectory(const fs::path& dir) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.explicitDirectory = dir;
  s.values.reset();
}

fs::path Settings::directory() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return resolveDirectory(s);
}

// Takes no lock itself: directory does, and a std::mutex must not be locked twice by one thread.
fs::path Settings::filePath() { return directory() / FileName; }

void Settings::reload() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.values.reset();
}

}  // namespace hush
