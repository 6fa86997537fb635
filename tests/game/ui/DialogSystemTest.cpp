/*
 * Checks how a spoken line runs in DialogSystem: the voice starts, the subtitle is typed letter by
 * letter, the panel hides 3 s after the typing and the end action runs. The tests use ScreensRig
 * for the world and step it at 60 frames a second, reading progress from the subtitle's visible
 * character count and the panel's active state. Typing takes 0.07 s for each UTF-16 unit, which is
 * where the expected times come from. Lines must be in the list before they are played, and most
 * tests count how often an end action ran.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "game/text/RtlTextShaper.h"
#include "tests/game/ui/ScreensRig.h"

using namespace hush;
using namespace screens_testing;

namespace {

// 40 UTF-16 units: "salam " eight times, the last space dropped, plus "!".
std::string fortyLetters() {
  std::string s;
  for (int i = 0; i < 8; ++i) s += "سلام ";
  s.pop_back();
  return s + "!";
}

class DialogSystemTest : public ::testing::Test {
 protected:
  ScreensRig rig;
  DialogSystem& dialogs = *rig.dialogs;

  void SetUp() override {
    // The first flag marks a line that plays once, the second is its Active state. Tests refer to
    // entries by position (0 and 4), so keep the order when adding lines.
    dialogs.dialogs = {
        {"Start", toneClip("voice-start", 4.0f), fortyLetters(), true, true},
        {"Again", toneClip("voice-again", 4.0f), "تکرار می‌شود", false, true},
        {"Silent", toneClip("voice-silent", 1.0f), "", true, true},
        {"Twice", toneClip("voice-first", 1.0f), "اول", true, true},
        {"Twice", toneClip("voice-second", 1.0f), "دوم", true, true},
    };
    rig.endBuild();
    rig.step();
  }
  // A count of -1 means the whole text is visible. The text check is needed because an empty label
  // could otherwise pass as a finished line.
  bool typed() const { return rig.subtitle->maxVisibleCharacters == -1 && !rig.subtitle->text.empty(); }
  bool panelShown() const { return rig.subtitlePanel->activeSelf(); }
  // Plays a line and steps until its panel has hidden again.
  void playThrough(const std::string& key) {
    dialogs.PlayDialog(key);
    // A line with text shows its panel one frame after the call; without this step the wait below
    // would see a hidden panel and return at once.
    rig.step();
    rig.runUntil([&] { return !panelShown(); });
  }
  bool voicePlaying(const std::string& name) const {
    const auto v = rig.voices();
    return std::find(v.begin(), v.end(), name) != v.end();
  }
};

TEST_F(DialogSystemTest, FortyLettersTypeForTwoPointEightSecondsAndHideThreeSecondsLater) {
  int ended = 0;
  dialogs.PlayDialogOn("Start", [&] {
    ++ended;
    EXPECT_TRUE(panelShown()) << "the end action runs before the panel hides";
  });
  EXPECT_TRUE(voicePlaying("voice-start")) << "the voice starts with the call";
  EXPECT_FALSE(panelShown()) << "a line with text waits one frame";
  rig.step();
  ASSERT_TRUE(panelShown());
  const double typingStart = rig.now();
  EXPECT_TRUE(rig.typingSound->playing());
  EXPECT_EQ(rig.subtitle->maxVisibleCharacters, 0);
  EXPECT_EQ(rig.subtitle->text, RtlTextShaper::FixTextForDisplay(fortyLetters(), true));

  // Sixty frames are 1 s of the 2.8 s, about 14 of the 40 letters, so the count must lie strictly
  // between the ends.
  rig.step(60);
  const int halfway = rig.subtitle->maxVisibleCharacters;
  EXPECT_GT(halfway, 0);
  EXPECT_LT(halfway, 40);

  const double typedAt = rig.runUntil([&] { return typed(); });
  // 40 units at 0.07 s each give 2.8 s.
  EXPECT_NEAR(typedAt - typingStart, 2.8, 2.5 * kFrame);
  rig.step();
  EXPECT_FALSE(rig.typingSound->playing()) << "the typing sound stops with the typing";
  EXPECT_TRUE(panelShown());

  const double hiddenAt = rig.runUntil([&] { return !panelShown(); });
  // The panel stays for 3 s after the last letter: 2.8 + 3.0 = 5.8 s from the start of typing.
  EXPECT_NEAR(hiddenAt - typingStart, 5.8, 1.5 * kFrame);
  EXPECT_EQ(ended, 1);
}

TEST_F(DialogSystemTest, LinesWithoutTextShowTheEmptyPanelAtOnceAndHideThreeSecondsLater) {
  const double start = rig.now();
  dialogs.PlayDialog("Silent");
  EXPECT_TRUE(panelShown());
  EXPECT_TRUE(voicePlaying("voice-silent"));
  const double hiddenAt = rig.runUntil([&] { return !panelShown(); });
  EXPECT_NEAR(hiddenAt - start, 3.0, 1.5 * kFrame);
}

TEST_F(DialogSystemTest, PlayOnceLinesAreSpentUntilAReset) {
  struct Case {
    const char* name;
    std::function<void(DialogSystem&)> reset;
    bool playsAgain;
  };
  const Case cases[] = {
      {"no reset", [](DialogSystem&) {}, false},
      {"Reset", [](DialogSystem& d) { d.Reset(); }, true},
      {"ResetDialogs", [](DialogSystem& d) { d.ResetDialogs(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case plays "Start" and spends it, so the line is made playable again before the next
    // case begins.
    dialogs.ResetDialogs();
    playThrough("Start");
    EXPECT_FALSE(dialogs.dialogs[0].Active);
    c.reset(dialogs);
    int ended = 0;
    dialogs.PlayDialogOn("Start", [&] { ++ended; });
    rig.step();
    EXPECT_EQ(panelShown(), c.playsAgain);
    // When the line was refused the panel is already hidden, so this returns without stepping and
    // ended stays 0.
    rig.runUntil([&] { return !panelShown(); });
    EXPECT_EQ(ended, c.playsAgain ? 1 : 0);
  }
}

TEST_F(DialogSystemTest, OnlyTheFirstOfTwoLinesWithOneKeyEverPlays) {
  playThrough("Twice");
  // The lookup stops at the first entry with the key. That one is spent, so the call does nothing
  // and does not fall through to the second entry, which remains Active.
  dialogs.PlayDialog("Twice");
  rig.step(2);
  EXPECT_FALSE(panelShown());
  EXPECT_FALSE(voicePlaying("voice-second"));
  EXPECT_TRUE(dialogs.dialogs[4].Active);
}

TEST_F(DialogSystemTest, ANewLineCutsTheOldOneWhoseVoiceGoesOnAndWhoseEndNeverRuns) {
  int firstEnded = 0, secondEnded = 0;
  dialogs.PlayDialogOn("Again", [&] { ++firstEnded; });
  // Half a second in, some seven letters are typed, so a later count of 0 can only come from a
  // restart.
  rig.step(30);
  const int typedBefore = rig.subtitle->maxVisibleCharacters;
  EXPECT_GT(typedBefore, 0);
  dialogs.PlayDialogOn("Again", [&] { ++secondEnded; });  // a repeatable line restarts
  rig.step();
  EXPECT_EQ(rig.subtitle->maxVisibleCharacters, 0) << "typing starts again from the first letter";
  const auto voices = rig.voices();
  // The voice clip lasts 4 s and the first one has played for only about half a second, so both
  // are still in the pool.
  EXPECT_EQ(std::count(voices.begin(), voices.end(), "voice-again"), 2);
  rig.runUntil([&] { return !panelShown(); });
  EXPECT_EQ(firstEnded, 0);
  EXPECT_EQ(secondEnded, 1);
}

TEST_F(DialogSystemTest, ResetDuringTypingStopsTheTypingAndHidesTheSubtitleAndTheLineStillEnds) {
  int ended = 0;
  dialogs.PlayDialogOn("Start", [&] { ++ended; });
  rig.step(60);
  dialogs.Reset();
  const int frozen = rig.subtitle->maxVisibleCharacters;
  rig.step(30);
  EXPECT_EQ(rig.subtitle->maxVisibleCharacters, frozen);
  EXPECT_FALSE(rig.typingSound->playing()) << "the looping typing sound would never end: its typing was cut";
  EXPECT_FALSE(panelShown());
  // Only the typing and the panel are cut by Reset; the line's own sequence keeps running and
  // reaches its end action once.
  rig.runUntil([&] { return ended > 0; });
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(rig.typingSound->playing());
}

TEST_F(DialogSystemTest, SubtitlesAreShapedWithArabicIndicDigitsAndTagsKeptWhole) {
  dialogs.dialogs.push_back({"Digits", nullptr, "<b>ساعت 12</b>", true, true});
  dialogs.PlayDialog("Digits");
  rig.step(3);
  const std::string& shown = rig.subtitle->text;
  EXPECT_EQ(shown.find_first_of("0123456789"), std::string::npos) << shown;
  EXPECT_EQ(shown.rfind("<b>", 0), 0u) << shown;
  EXPECT_NE(shown.find("</b>"), std::string::npos) << shown;
  // 14 units (tags included) type for 0.98 s.
  const double typedAt = rig.runUntil([&] { return typed(); });
  // typedAt counts from the world's start, so two frames are added to the typing time: the one in
  // SetUp and the one the line waits before typing.
  EXPECT_NEAR(typedAt, 1.0 / 60 * 2 + 0.98, 3 * kFrame);
}

TEST(DialogSystemWithoutSound, WarnsAndStillTypesTheSubtitle) {
  ScreensRig rig(false);
  rig.dialogs->dialogs = {{"Start", toneClip("voice", 1.0f), "سلام", true, true}};
  rig.endBuild();
  rig.step();
  LogCapture log;
  rig.dialogs->PlayDialog("Start");
  EXPECT_TRUE(log.contains(LogLevel::Warning, "DialogSystem: no SoundManager; the voice of 'Start' is not played."));
  const double typedAt =
      rig.runUntil([&] { return !rig.subtitle->text.empty() && rig.subtitle->maxVisibleCharacters == -1; });
  // Four letters at 0.07 s take 0.28 s, after the same two starting frames. The missing sound
  // manager costs the voice but does not change the timing.
  EXPECT_NEAR(typedAt, 2.0 / 60 + 0.28, 2 * kFrame);
}

}  // namespace
