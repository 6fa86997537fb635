/*
 * Runs the hush program as a child process with real arguments and judges it from outside, by exit
 * code, stdout, stderr and the files it leaves. The Program tests go through runHush, which
 * returns those three results once the child has ended; the CommandLine tests at the end call the
 * parser directly, so they need no level or display. Exit codes follow one pattern: 0 for success,
 * 2 for input or arguments the program refuses, 1 when no window can be opened. Tests that write
 * files put them in the temporary folder under names that carry the process id, and remove them
 * afterwards.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/app/CommandLine.h"
#include "engine/level/Image.h"
#include "tests/support/HushProcess.h"

namespace fs = std::filesystem;
using hush::RunMode;
using hush::app::CommandLine;

namespace {

using hush::testing::ProcessResult;
using hush::testing::runHush;
using hush::testing::slurp;

// A path from the source folder, so these runs don't depend on the working directory. Tests that
// pass plain "tiny" check the lookup by name instead.
const std::string kTiny = std::string(HUSH_SOURCE_DIR) + "/levels/tiny";

// Compares a JSON array with the wanted numbers, to 1e-4 because the expected values are rounded
// to six decimals. The ASSERTs come first so that the loop never indexes past the array; they
// leave only this helper, and the calling test goes on.
void expectVec(const nlohmann::json& j, std::vector<double> want) {
  ASSERT_TRUE(j.is_array()) << j;
  ASSERT_EQ(j.size(), want.size()) << j;
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(j[i].get<double>(), want[i], 1e-4) << j;
}

TEST(Program, HeadlessRunPrintsOneJsonLineWithFramesTimeAndPlacements) {
  ProcessResult r = runHush({"--headless", "--level", kTiny, "--frames", "30"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Must come before the newline check: on empty output find gives npos and size() - 1 wraps to
  // the same value, so the check below would pass.
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line only: " << r.out;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["frames"], 30);
  // 30 frames at the default step of 1/60 s make 0.5 s.
  EXPECT_NEAR(j["time"].get<double>(), 0.5, 1e-6);

  const auto& player = j["Player"];
  EXPECT_EQ(player["name"], "Player");
  EXPECT_EQ(player["active"], true);
  expectVec(player["position"], {0, 1, -3});
  expectVec(player["rotation"], {0, 45, 0});
  // Order x, y, z, w. A turn of 45 degrees about Y has the half angle 22.5: sin 0.382683 in y, cos
  // 0.923880 in w.
  expectVec(player["quaternion"], {0, 0.382683, 0, 0.923880});

  // The enemy stands under a parent turned 90 degrees: its world placement shows it.
  const auto& enemy = j["Enemy"];
  expectVec(enemy["position"], {4, 1, 4});
  expectVec(enemy["rotation"], {0, 270, 0});
  // 270 degrees has the half angle 135, giving y 0.707107 and w -0.707107. Both signs name the
  // same turn, so the report flips the quaternion to keep w from being negative.
  expectVec(enemy["quaternion"], {0, -0.707107, 0, 0.707107});  // w >= 0
}

TEST(Program, HeadlessRunsWithTheSameSeedPrintTheSameLine) {
  const std::vector<std::string> args{"--headless", "--level", kTiny, "--frames", "20", "--seed", "7"};
  ProcessResult a = runHush(args);
  ProcessResult b = runHush(args);
  // Without this, two runs that failed alike with empty output would count as equal.
  ASSERT_EQ(a.exitCode, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
}

// Two runs of a level write the same digest, assets named by their paths, so
// two runs' states compare with diff; a longer run differs where things moved.
TEST(Program, HeadlessRunsWriteTheWorldsDigestOneLinePerObjectAndField) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("hush_digest_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Runs the testbed level for the given number of frames and returns the digest file's text. It
  // uses EXPECT since an ASSERT cannot return from a function that has a result.
  auto digestAfter = [&](const char* frames, const char* name) {
    const std::string file = (dir / name).string();
    ProcessResult r =
        runHush({"--headless", "--level", "testbed", "--frames", frames, "--seed", "3", "--digest", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return slurp(file);
  };
  // Same seed and frame count but different file names, so the output path must not find its way
  // into the digest.
  const std::string a = digestAfter("30", "a.txt"), b = digestAfter("30", "b.txt");
  EXPECT_EQ(a, b);
  // A digest line is the object path, the component and field, then the value, parted by tabs. The
  // value is looked for separately, up to its line end, so that a wrong one gets its own message.
  EXPECT_NE(a.find("/Services/Room Tone\tAudioSource.clip\t"), std::string::npos);
  EXPECT_NE(a.find("\tsounds/room_tone.ogg\n"), std::string::npos) << "a loaded asset is written as its path";
  EXPECT_NE(digestAfter("90", "c.txt"), a) << "the turntable turns";
  fs::remove_all(dir);
}

TEST(Program, FixedFrameTimeAndBundledLevelNameAreHonoured) {
  ProcessResult r = runHush({"--headless", "--level", "tiny", "--frames", "10", "--fixed-dt", "0.05"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  // 10 frames of 0.05 s also make 0.5 s, the time 30 default frames take, so the frame count is
  // what shows that the step was really changed.
  EXPECT_EQ(j["frames"], 10);
  EXPECT_NEAR(j["time"].get<double>(), 0.5, 1e-6);
}

TEST(Program, LevelFileOnTheCommandLineNamesItsFolder) {
  // With no --frames a headless run takes one frame, which is enough to compare the two ways of
  // naming the level.
  ProcessResult byFolder = runHush({"--headless", "--level", kTiny});
  ProcessResult byFile = runHush({"--headless", "--level", kTiny + "/level.json"});
  ASSERT_EQ(byFile.exitCode, 0) << byFile.err;
  EXPECT_EQ(byFile.out, byFolder.out);
}

TEST(Program, WindowedRunKeepsToSixtyFramesPerSecond) {
  // The steady clock cannot jump when the system time is set. The measured span includes starting
  // the program, which only lengthens it, so the test sets a lower bound and no upper one that a
  // slow machine could miss.
  const auto start = std::chrono::steady_clock::now();
  ProcessResult r = runHush({"--level", kTiny, "--frames", "30", "--width", "320", "--height", "240"});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Only headless and benchmark runs report on stdout; a window run stays silent.
  EXPECT_EQ(r.out, "");
  // 30 frames at the cap take half a second at least, however fast the machine.
  EXPECT_GE(seconds, 29.0 / 60.0);
}

TEST(Program, BenchmarkRunReportsFramesPerSecond) {
  ProcessResult r = runHush({"--level", kTiny, "--benchmark-frames", "20", "--width", "320", "--height", "240"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // rfind with position 0 looks at the start of the text alone, so this is a test for a prefix.
  EXPECT_EQ(r.out.rfind("benchmark: 20 frames in ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(" frames per second, mean render scale "), std::string::npos) << r.out;
  // Beside the mean: the frame time that 99% of frames keep within, and the longest frame.
  double within = 0, longest = 0;
  const std::size_t at = r.out.find(", 99% of frames within ");
  // Has to stop the test here, because at is added to a pointer below and npos would point outside
  // the text.
  ASSERT_NE(at, std::string::npos) << r.out;
  // %% matches a literal percent sign. A result of 2 means both numbers were read; otherwise the
  // zeros set above would be compared.
  ASSERT_EQ(std::sscanf(r.out.c_str() + at, ", 99%% of frames within %lf ms, the longest %lf ms", &within, &longest), 2)
      << r.out;
  EXPECT_GT(within, 0.0);
  // Equal is allowed: 99% of 20 frames is 19.8, so the bound can be the longest frame itself.
  EXPECT_LE(within, longest);
}

// A scale given is held all run long, below the adaptive scale's floor too.
TEST(Program, BenchmarkRunHoldsTheRenderScaleGivenAndReportsItsMean) {
  for (const char* scale : {"1", "0.25"}) {
    ProcessResult r = runHush(
        {"--level", kTiny, "--benchmark-frames", "20", "--width", "320", "--height", "240", "--render-scale", scale});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The report prints two decimals, so "1" comes back as "1.00". scale is made a string first
    // because == on two char pointers compares addresses.
    const std::string shown = std::string(scale) == "1" ? "1.00" : "0.25";
    EXPECT_NE(r.out.find(" frames per second, mean render scale " + shown + ", first frame after "), std::string::npos)
        << r.out;
  }
}

// The frames run first are not counted, nor is the render scale they drew at.
TEST(Program, BenchmarkAfterUnmeasuredFramesCountsOnlyTheMeasuredOnes) {
  ProcessResult r = runHush({"--level", kTiny, "--benchmark-after", "15", "--benchmark-frames", "10", "--width", "320",
                             "--height", "240", "--render-scale", "0.5"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // 25 frames are run in all, 15 before the measurement and 10 in it; the line must name 10.
  EXPECT_EQ(r.out.rfind("benchmark: 10 frames in ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(", mean render scale 0.50, "), std::string::npos) << r.out;
}

TEST(Program, HeadlessBenchmarkReportsFramesPerSecondInsteadOfTheReport) {
  ProcessResult r = runHush({"--headless", "--level", kTiny, "--benchmark-frames", "50"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The benchmark line opens stdout, where the JSON report would otherwise stand.
  EXPECT_EQ(r.out.rfind("benchmark: 50 frames in ", 0), 0u) << r.out;
}

TEST(Program, BrokenLevelExitsWithTwoAndOneLineOnStderr) {
  const std::string folder = std::string(HUSH_TEST_DIR) + "/fixtures/broken_level";
  ProcessResult r = runHush({"--headless", "--level", folder, "--frames", "5"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  // The whole text is compared, so nothing else may reach stderr. The message leads from the file,
  // under the folder name as given, to the object and the index of its component.
  EXPECT_EQ(r.err, folder + "/level.json: /Room/Lamp: components[0]: unknown component type 'NoSuchComponent'\n");
}

TEST(Program, MalformedInputScriptExitsWithTwoNamingItsLine) {
  const std::string script = std::string(HUSH_TEST_DIR) + "/fixtures/bad.input";
  ProcessResult r = runHush({"--headless", "--level", kTiny, "--frames", "5", "--input", script});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  // Only the script's name and the number of its faulty line are fixed here; the words after them
  // may change.
  EXPECT_NE(r.err.find("bad.input:2:"), std::string::npos) << r.err;
}

TEST(Program, HelpListsEveryCommandAndOption) {
  ProcessResult r = runHush({"--help"});
  ASSERT_EQ(r.exitCode, 0);
  // EXPECT lets the loop go on, so one run names all the words the help lacks.
  for (const char* word :
       {"shape [--keep-digits]", "--level", "--headless", "--frames", "--seed", "--fixed-dt", "--screenshot",
        "--benchmark-frames", "--benchmark-after", "--input", "--record", "--audio-out", "--digest", "--touch",
        "--width", "--height", "--fullscreen", "--help", "F1 shows or hides the developer overlay"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

TEST(Program, OutputsThatCannotBeWrittenFailBeforeTheRunStarts) {
  const fs::path dir = fs::temp_directory_path() / ("hush_outputs_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // An ordinary file used as if it were a folder: opening a path below it fails with "Not a
  // directory" whatever rights the user has, which a write-protected folder would not ensure.
  const std::string blocker = (dir / "file").string();
  // The unnamed stream closes at the end of this statement, so the text is on disk before the
  // child starts.
  std::ofstream(blocker) << "kept";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Each case adds one output that cannot be written to the common arguments. A folder given as
  // the file has its own message instead of the system's error text.
  const Case cases[] = {
      {{"--screenshot", blocker + "/shot.png"},
       "cannot write the screenshot '" + blocker + "/shot.png': Not a directory"},
      {{"--screenshot", dir.string()}, "cannot write the screenshot '" + dir.string() + "': it is a folder"},
      {{"--headless", "--audio-out", blocker + "/a.wav"},
       "cannot write the audio output file '" + blocker + "/a.wav': Not a directory"},
      {{"--headless", "--record", blocker + "/r.input"},
       "cannot write the input recording '" + blocker + "/r.input': Not a directory"},
      {{"--headless", "--digest", blocker + "/d.txt"},
       "cannot write the digest '" + blocker + "/d.txt': Not a directory"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--level", kTiny, "--frames", "3"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProcessResult r = runHush(args);
    EXPECT_EQ(r.exitCode, 2) << c.err;
    EXPECT_EQ(r.err, "hush: " + c.err + "\n");
    // No report on stdout, even for the headless cases: the run was refused before its frames.
    EXPECT_EQ(r.out, "");
  }
  // Trying a file that is there leaves it as it was; a new one is not left behind.
  const std::string fresh = (dir / "fresh.wav").string();
  // The screenshot and the audio file could be written, the recording could not. One bad output
  // refuses the whole run, and trying the good ones must leave no trace.
  ProcessResult r =
      runHush({"--level", kTiny, "--screenshot", blocker, "--audio-out", fresh, "--record", blocker + "/r"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(slurp(blocker), "kept");
  EXPECT_FALSE(fs::exists(fresh));
  fs::remove_all(dir);
}

// A window on the tiny level shows its floor and pillars, not a black screen.
TEST(Program, TinyLevelShowsItsSceneThroughItsCamera) {
  const fs::path shot = fs::temp_directory_path() / ("hush_tiny_" + std::to_string(::getpid()) + ".png");
  ProcessResult r = runHush({"--level", "tiny", "--screenshot", shot.string(), "--width", "160", "--height", "90"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto image = hush::Image::loadFile(shot);
  // Removed before the ASSERT, so a picture that fails to load is not left behind.
  fs::remove(shot);
  ASSERT_TRUE(image);
  int lit = 0;
  for (int y = 0; y < image->height(); ++y)
    for (int x = 0; x < image->width(); ++x)
      if (image->at(x, y)[0] + image->at(x, y)[1] + image->at(x, y)[2] > 150) ++lit;
  // A pixel counts as lit when its three channels add up to more than 150, an average above 50. At
  // 160 by 90 there are 14400 pixels, so more than 720 of them, a twentieth, must be lit.
  EXPECT_GT(lit, image->width() * image->height() / 20);
}

TEST(Program, WindowRunWithoutADisplaySaysSoInOneLineAndFails) {
  // The last list names variables the child runs without, so the test gives the same result on a
  // desktop and on a machine with no display.
  ProcessResult r = runHush({"--level", kTiny, "--frames", "3"}, "", {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "hush: no display to open a window on (DISPLAY is not set); run with --headless, or --screenshot "
            "<file.png>\n");
  // A display that cannot be reached is no better.
  const char* had = std::getenv("DISPLAY");
  // Copied because the pointer from getenv may no longer hold after setenv.
  const std::string display = had ? had : "";
  ::setenv("DISPLAY", ":1999", 1);
  // DISPLAY is left off the list this time, so the child inherits the value just set.
  // WAYLAND_DISPLAY is still withheld, or a window could open that way.
  r = runHush({"--level", kTiny, "--frames", "3"}, "", {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  // Put back before the checks, since later tests in this process pass their environment on to
  // their children. A variable that was not set is removed again, not left empty.
  if (had)
    ::setenv("DISPLAY", display.c_str(), 1);
  else
    ::unsetenv("DISPLAY");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(
      r.err.find("hush: the display ':1999' cannot be reached; run with --headless, or --screenshot <file.png>\n"),
      std::string::npos)
      << r.err;
  // Runs that need no window are not affected.
  r = runHush({"--headless", "--level", kTiny, "--frames", "3"}, "", {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(Program, BadCommandLineExitsWithTwoAndSaysWhy) {
  ProcessResult r = runHush({"--headless", "--frobnicate"});
  EXPECT_EQ(r.exitCode, 2);
  // The program puts "hush: " before the parser's message; the CommandLine tests below check the
  // messages without it.
  EXPECT_EQ(r.err, "hush: unknown option '--frobnicate' (see hush --help)\n");
  r = runHush({"--headless", "--frames"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "hush: --frames needs a value <N>\n");
}

TEST(Program, ShapeCommandAcceptsUtf8AndRefusesBrokenBytes) {
  // Valid two-byte UTF-8 sequences followed by ASCII digits, passed on stdin.
  ProcessResult ok = runHush({"shape"}, "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 123\n");
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
  EXPECT_FALSE(ok.out.empty());
  ProcessResult kept = runHush({"shape", "--keep-digits"}, "123\n");
  EXPECT_EQ(kept.exitCode, 0) << kept.err;
  // The digits must come out in the order they went in when --keep-digits is given.
  EXPECT_NE(kept.out.find("123"), std::string::npos);
  // The bytes ff and fe never occur in UTF-8, so the line is refused though it starts with plain
  // ASCII.
  ProcessResult bad = runHush({"shape"}, "abc \xff\xfe\n");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_FALSE(bad.err.empty());
}

TEST(Program, CheckCommandIsListedAndExitsByWhatItFinds) {
  EXPECT_NE(runHush({"--help"}).out.find("hush check [--level <folder>]"), std::string::npos);
  ProcessResult clean = runHush({"check", "--level", kTiny});
  EXPECT_EQ(clean.exitCode, 0) << clean.out << clean.err;
  // A level with nothing to report leaves stdout empty.
  EXPECT_EQ(clean.out, "");
  const std::string broken = std::string(HUSH_TEST_DIR) + "/fixtures/broken_level";
  ProcessResult refused = runHush({"check", "--level", broken});
  EXPECT_EQ(refused.exitCode, 2);
  // The same message a run gives for this level, so both ways of loading it agree.
  EXPECT_EQ(refused.err, broken + "/level.json: /Room/Lamp: components[0]: unknown component type 'NoSuchComponent'\n");
  // check takes its own arguments: --frames belongs to a run and is refused here, with a prefix
  // that names the command.
  ProcessResult bad = runHush({"check", "--frames", "3"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_EQ(bad.err, "hush check: unexpected argument '--frames' (see hush check --help)\n");
}

// --- the command line on its own ---------------------------------------------

TEST(CommandLine, ModesAndOptionsFillTheEngineConfig) {
  // The list starts after the program name. The seed is 2^64 - 1, the largest 64-bit value, which
  // parsing through a signed type or a double would lose. --input is refused when the file does
  // not exist, so this source file serves as one that does; its content is not judged at this
  // stage.
  CommandLine c = CommandLine::parse({"--headless",
                                      "--level",
                                      "x",
                                      "--frames",
                                      "12",
                                      "--seed",
                                      "18446744073709551615",
                                      "--fixed-dt",
                                      "0.02",
                                      "--input",
                                      HUSH_TEST_DIR "/ProgramTest.cpp",
                                      "--record",
                                      "rec.txt",
                                      "--audio-out",
                                      "a.wav",
                                      "--touch",
                                      "--width",
                                      "640",
                                      "--height",
                                      "480",
                                      "--fullscreen",
                                      "--render-scale",
                                      "0.5",
                                      "--data-dir",
                                      "saves"});
  ASSERT_EQ(c.error, "");
  EXPECT_EQ(c.config.mode, RunMode::Headless);
  EXPECT_EQ(c.config.levelPath, "x");
  EXPECT_EQ(c.config.frames, 12);
  EXPECT_EQ(c.config.seed, 18446744073709551615ull);
  EXPECT_FLOAT_EQ(c.config.fixedFrameTime, 0.02f);
  EXPECT_EQ(c.config.recordPath, "rec.txt");
  EXPECT_EQ(c.config.audioOutPath, "a.wav");
  EXPECT_TRUE(c.config.touch);
  EXPECT_EQ(c.config.width, 640);
  EXPECT_EQ(c.config.height, 480);
  EXPECT_TRUE(c.config.fullscreen);
  EXPECT_FLOAT_EQ(c.config.renderScale, 0.5f);
  EXPECT_EQ(c.config.dataDir, "saves");

  EXPECT_EQ(CommandLine::parse({}).config.mode, RunMode::Windowed);
  // -1 stands for no count given. It cannot clash with a count from the user, as --frames starts
  // at 1.
  EXPECT_EQ(CommandLine::parse({}).config.frames, -1);
  CommandLine shot = CommandLine::parse({"--screenshot", "s.png", "--frames", "3"});
  EXPECT_EQ(shot.config.mode, RunMode::Screenshot);
  EXPECT_EQ(shot.config.screenshotPath, "s.png");
  EXPECT_EQ(shot.config.frames, 3);
  CommandLine bench = CommandLine::parse({"--benchmark-frames", "300"});
  EXPECT_EQ(bench.config.mode, RunMode::Benchmark);
  EXPECT_EQ(bench.config.frames, 300);
  EXPECT_TRUE(bench.benchmark);
  CommandLine after = CommandLine::parse({"--benchmark-after", "360", "--benchmark-frames", "300"});
  // config.frames is the total to run, 360 + 300 = 660, while benchmarkAfter tells how many of
  // them come before the measurement.
  EXPECT_EQ(after.config.frames, 660);
  EXPECT_EQ(after.benchmarkAfter, 360);
  CommandLine logicOnly = CommandLine::parse({"--headless", "--benchmark-frames", "50"});
  // --headless keeps its own mode when combined with a benchmark, so only the benchmark flag tells
  // the two kinds of headless run apart.
  EXPECT_EQ(logicOnly.config.mode, RunMode::Headless);
  EXPECT_EQ(logicOnly.config.frames, 50);
  EXPECT_TRUE(logicOnly.benchmark);
  EXPECT_FALSE(CommandLine::parse({"--headless"}).benchmark);
  // A headless run has no window to close, so its default is one frame and not -1.
  EXPECT_EQ(CommandLine::parse({"--headless"}).config.frames, 1);
}

// One refused command line and the exact message the parser must give for it.
struct BadArgs {
  std::vector<std::string> args;
  const char* message;
};

TEST(CommandLine, BadValuesAreRefusedWithOneMessage) {
  // Several cases sit on an edge. "--headless" after --level is not taken as its value, yet "-3"
  // is taken and then fails the range. "12x" must not be read as 12. 18446744073709551616 is one
  // above the largest seed. "nan" compares false with any bound, so a plain test for too low or
  // too high would let it through. The "levels" case needs a working directory that holds a folder
  // of that name.
  const BadArgs cases[] = {
      {{"--bogus"}, "unknown option '--bogus' (see hush --help)"},
      {{"levels/tiny"}, "unexpected argument 'levels/tiny' (see hush --help)"},
      {{"--level"}, "--level needs a value <folder>"},
      {{"--level", "--headless"}, "--level needs a value <folder>"},
      {{"--headless", "--frames", "0"}, "--frames expects a whole number of frames from 1, got '0'"},
      {{"--headless", "--frames", "12x"}, "--frames expects a whole number of frames from 1, got '12x'"},
      {{"--headless", "--frames", "-3"}, "--frames expects a whole number of frames from 1, got '-3'"},
      {{"--seed", "-1"}, "--seed expects a non-negative whole number, got '-1'"},
      {{"--seed", "18446744073709551616"}, "--seed expects a non-negative whole number, got '18446744073709551616'"},
      {{"--headless", "--fixed-dt", "0"}, "--fixed-dt expects seconds above 0 and at most 1, got '0'"},
      {{"--headless", "--fixed-dt", "nan"}, "--fixed-dt expects seconds above 0 and at most 1, got 'nan'"},
      {{"--fixed-dt", "0.01"},
       "--fixed-dt needs --headless, --screenshot or --benchmark-frames (a window runs in real time)"},
      {{"--width", "wide"}, "--width expects a width in pixels from 16 to 16384, got 'wide'"},
      {{"--data-dir", ""}, "--data-dir expects a folder, got ''"},
      {{"--input", "/no/such/script"}, "--input: no such input script '/no/such/script'"},
      {{"--input", "levels"}, "--input: 'levels' is a folder, not an input script"},
      {{"--headless", "--screenshot", "a.png"},
       "--screenshot cannot be combined with --headless or --benchmark-frames"},
      {{"--screenshot", "a.png", "--benchmark-frames", "9"},
       "--screenshot cannot be combined with --headless or --benchmark-frames"},
      {{"--render-scale", "0.2"}, "--render-scale expects a fraction from 0.25 to 1, got '0.2'"},
      {{"--render-scale", "1.5"}, "--render-scale expects a fraction from 0.25 to 1, got '1.5'"},
      {{"--render-scale", "nan"}, "--render-scale expects a fraction from 0.25 to 1, got 'nan'"},
      {{"--benchmark-frames", "10", "--frames", "5"},
       "--benchmark-frames already gives the number of frames; drop --frames"},
      {{"--benchmark-after", "60"}, "--benchmark-after needs --benchmark-frames"},
      {{"--benchmark-after", "-1", "--benchmark-frames", "9"},
       "--benchmark-after expects a whole number of frames from 0, got '-1'"},
  };
  for (const auto& c : cases) {
    // The arguments in one line, so a failure shows which case it was.
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(CommandLine::parse(c.args).error, c.message) << joined;
  }
}

}  // namespace
