/*
 * Tests the integer settings store: what it writes to its file, what it reads back, and how it
 * behaves when the file is absent, corrupt, unreadable or cut short. Each test works in a fresh
 * temporary folder set through Settings::setDirectory(). The store is static and keeps its values
 * in memory, so tests call reload() to make the next read come from the file. LogCapture shows
 * which problems are reported, and one test kills a writing child process to check that the file
 * stays whole.
 */
#include "engine/core/Settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using hush::LogCapture;
using hush::LogLevel;
using hush::Settings;

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "hush-settings-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so tmpl holds the real folder name afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    Settings::setDirectory(dir_);
  }
  void TearDown() override {
    // The override is process-wide state, so it is cleared before the folder it names is removed.
    Settings::setDirectory({});
    fs::remove_all(dir_);
  }

  fs::path file() const { return dir_ / Settings::FileName; }
  // Binary mode keeps line ends as given. The temporary stream closes at the end of the statement,
  // so the text is in the file before the next read.
  void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  std::string readFile() const {
    std::ifstream in(file(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> folderEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }

  fs::path dir_;
};

TEST_F(SettingsTest, StoredValueSurvivesAReloadInAReadableFile) {
  EXPECT_TRUE(Settings::setInt("kel_health", 3));
  EXPECT_EQ(Settings::getInt("kel_health"), 3);
  Settings::reload();
  EXPECT_EQ(Settings::getInt("kel_health"), 3);
  EXPECT_TRUE(Settings::hasKey("kel_health"));
  // The leading newline in the search proves that the entry starts its own line and does not come
  // first in the file.
  EXPECT_NE(readFile().find("\nkel_health=3\n"), std::string::npos) << readFile();

  // The lowest int is written as a subtraction because 2147483648 does not fit an int before the
  // minus is applied.
  EXPECT_TRUE(Settings::setInt("kel_health", -2147483647 - 1));
  Settings::reload();
  EXPECT_EQ(Settings::getInt("kel_health"), -2147483647 - 1);
}

TEST_F(SettingsTest, AbsentKeyReadsZeroWithoutAFileOrAWarning) {
  Settings::setDirectory(dir_ / "not" / "made" / "yet");
  LogCapture log;
  EXPECT_EQ(Settings::getInt("kel_health"), 0);
  EXPECT_FALSE(Settings::hasKey("kel_health"));
  EXPECT_TRUE(log.entries().empty());
  EXPECT_TRUE(Settings::setInt("kel_health", 1));  // creates the folders
  EXPECT_TRUE(fs::exists(dir_ / "not" / "made" / "yet" / Settings::FileName));
}

TEST_F(SettingsTest, DeletedKeyIsGoneAfterReloadAndOthersStay) {
  Settings::setInt("a", 1);
  Settings::setInt("b", 2);
  EXPECT_TRUE(Settings::deleteKey("a"));
  // Deleting a key that was not set counts as success.
  EXPECT_TRUE(Settings::deleteKey("never-set"));
  Settings::reload();
  EXPECT_FALSE(Settings::hasKey("a"));
  EXPECT_EQ(Settings::getInt("a"), 0);
  EXPECT_EQ(Settings::getInt("b"), 2);
}

TEST_F(SettingsTest, AnyKeyTextRoundTripsAndNeverNamesAFile) {
  // These keys would break a plain key=value line or a path: separators, line ends, a comment
  // sign, an escape look-alike, outer spaces and bytes beyond ASCII. The one with a NUL needs its
  // length of 8, since a C string would end after "nul".
  const std::string keys[] = {
      "",
      "a=b",
      "../../escape",
      "/abs/path",
      "line\nbreak",
      "cr\r",
      "%41",
      "#note",
      " spaced ",
      "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85",
      std::string("nul\0byte", 8),
      "settings.txt",
  };
  int value = 10;
  // The twelve keys get the values 10 to 21, so two keys that collapsed into one would show up as
  // a wrong value below.
  for (const std::string& key : keys) EXPECT_TRUE(Settings::setInt(key, value++));
  Settings::reload();
  value = 10;
  for (const std::string& key : keys) {
    EXPECT_TRUE(Settings::hasKey(key)) << key;
    EXPECT_EQ(Settings::getInt(key), value++) << key;
  }
  EXPECT_FALSE(Settings::hasKey("A"));  // "%41" is its own key, not "A"
  EXPECT_EQ(folderEntries(), std::vector<std::string>{Settings::FileName});
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "escape"));
}

TEST_F(SettingsTest, CorruptFileReadsEmptyWithAWarningAndTheNextWriteReplacesIt) {
  // Among these are a number too large for int, a key given twice, a bad percent escape and an
  // empty value. The text with a zero byte is built with its length so that it is not cut there.
  const std::string corrupt[] = {
      "kel_health=abc\n", "garbage\n",     "kel_health=99999999999\n",     "k=1\nk=2\n",
      "%zz=1\n",          "kel_health=\n", std::string("\xFF\x00\x01", 3), "kel health=3\n",
  };
  for (const std::string& text : corrupt) {
    SCOPED_TRACE(text);
    writeFile(file(), text);
    Settings::reload();
    LogCapture log;
    EXPECT_EQ(Settings::getInt("kel_health"), 0);
    // Reading is all or nothing: for "k=1\nk=2\n" even the valid first line is not kept.
    EXPECT_FALSE(Settings::hasKey("k"));
    // Two reads but one entry: the warning belongs to loading the file, not to each lookup.
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, LogLevel::Warning);
    EXPECT_NE(log.entries()[0].text.find("Settings: " + file().string() + " is corrupt"), std::string::npos)
        << log.entries()[0].text;

    EXPECT_TRUE(Settings::setInt("kel_health", 4));
    Settings::reload();
    EXPECT_EQ(Settings::getInt("kel_health"), 4);
  }
}

TEST_F(SettingsTest, UnreadableFileIsAWarningAndAFailedWriteIsReported) {
  // Unlike removed permissions, this makes reading fail for the root user too.
  fs::create_directory(file());  // a folder where the file should be
  Settings::reload();
  LogCapture log;
  EXPECT_EQ(Settings::getInt("kel_health"), 0);
  EXPECT_TRUE(log.contains(LogLevel::Warning,
                           "Settings: could not read " + file().string() + "; starting with no stored settings"));
  EXPECT_FALSE(Settings::setInt("kel_health", 5));
  ASSERT_FALSE(log.entries().empty());
  EXPECT_EQ(log.entries().back().level, LogLevel::Error);
  EXPECT_EQ(Settings::getInt("kel_health"), 5);                              // still held for this run
  EXPECT_EQ(folderEntries(), std::vector<std::string>{Settings::FileName});  // no temp left behind
}

TEST_F(SettingsTest, WriteCutShortLeavesTheOldValueAndItsTempIsCleanedUp) {
  ASSERT_TRUE(Settings::setInt("kel_health", 3));
  // What a crash between creating the temp file and renaming it leaves.
  writeFile(dir_ / "settings.txt.tmp.a1b2c3", "# hush settings\nkel_hea");
  writeFile(dir_ / "settings.txt.tmp.d4e5f6", "");
  Settings::reload();
  LogCapture log;
  // The leftover temp files are not read and cause no warning. The next successful write removes
  // them.
  EXPECT_EQ(Settings::getInt("kel_health"), 3);
  EXPECT_TRUE(log.entries().empty());
  EXPECT_TRUE(Settings::setInt("kel_health", 2));
  Settings::reload();
  EXPECT_EQ(Settings::getInt("kel_health"), 2);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{Settings::FileName});
}

TEST_F(SettingsTest, KillDuringWritesLeavesAWholeOldOrNewFile) {
  ASSERT_TRUE(Settings::setInt("kel_health", 0));
  int highest = 0;
  for (int round = 0; round < 15; ++round) {
    // The child inherits the parent's loaded settings and goes on from that value.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      hush::log::setConsoleEnabled(false);
      // The loop has no end, so the child cannot return into the test framework. Its values only
      // rise, which lets the parent check that no older value comes back.
      for (int v = Settings::getInt("kel_health") + 1;; ++v) {
        Settings::setInt("kel_health", v);
        // Adds up to seven more keys, padding-0 to padding-6, so each file holds several lines and
        // a partial write would be noticeable.
        Settings::setInt("padding-" + std::to_string(v % 7), v);
      }
    }
    // The wait grows from 2 to 16 ms over the rounds, so the kill lands at different points of the
    // writing.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 + round));
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so nothing changes the file during the checks.
    waitpid(child, &status, 0);

    Settings::reload();
    LogCapture log;
    // Equal is allowed, because the child may be killed before its first write is complete.
    EXPECT_GE(Settings::getInt("kel_health"), highest);
    highest = Settings::getInt("kel_health");
    // The text after << is evaluated only when the check fails, so entries()[0] exists by then.
    EXPECT_TRUE(log.entries().empty()) << log.entries()[0].text;
    EXPECT_EQ(readFile().rfind("# hush settings", 0), 0u);
    EXPECT_EQ(readFile().back(), '\n');
  }
  EXPECT_GT(highest, 0) << "the writer never got to write";
}

// Saves and restores the variables that choose the folder.
class ScopedEnv {
 public:
  explicit ScopedEnv(const char* name) : name_(name) {
    // Copied into a string, since a later setenv may invalidate the pointer from getenv. An unset
    // variable stays distinct from an empty one.
    if (const char* v = std::getenv(name)) old_ = v;
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  // Null removes the variable, while "" sets it to an empty value.
  void set(const char* value) {
    if (value)
      setenv(name_, value, 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(SettingsTest, FolderComesFromTheOverrideThenEnvironmentThenXdgThenHome) {
  ScopedEnv dataDir("HUSH_DATA_DIR"), forTests("HUSH_DATA_DIR_FOR_TESTS"), xdg("XDG_DATA_HOME"), home("HOME");
  struct Case {
    const char* overrideDir;
    const char* dataDir;
    const char* forTests;
    const char* xdg;
    const char* home;
    fs::path expected;
  };
  const fs::path testDir = fs::temp_directory_path() / ("hush-test-data-" + std::to_string(getpid()));
  // Going down the table the stronger sources drop out. In the third row an empty HUSH_DATA_DIR
  // counts as unset and the test folder wins. In the fifth a relative XDG_DATA_HOME is ignored, so
  // the path is built from HOME.
  const Case cases[] = {
      {"/o", "/d", "1", "/x", "/h", "/o"},
      {nullptr, "/d", "1", "/x", "/h", "/d"},
      {nullptr, "", "1", "/x", "/h", testDir},
      {nullptr, nullptr, nullptr, "/x", "/h", "/x/hush"},
      {nullptr, nullptr, nullptr, "relative", "/h", "/h/.local/share/hush"},
      {nullptr, nullptr, nullptr, nullptr, "/h", "/h/.local/share/hush"},
  };
  for (const Case& c : cases) {
    dataDir.set(c.dataDir);
    forTests.set(c.forTests);
    xdg.set(c.xdg);
    home.set(c.home);
    // An empty path clears the override left by the row before.
    Settings::setDirectory(c.overrideDir ? fs::path(c.overrideDir) : fs::path());
    EXPECT_EQ(Settings::directory(), c.expected);
    EXPECT_EQ(Settings::filePath(), c.expected / "settings.txt");
  }
}

}  // namespace
