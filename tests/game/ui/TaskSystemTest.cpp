/*
 * Checks that TaskSystem moves through its list one task at a time, shows the current message in
 * shaped form and runs each task's activation and completion events in the right order. The
 * fixture builds tasks whose events append a label to a shared list, so a test can compare the
 * exact sequence. The task list must be set before the world starts, because the first frame
 * activates the starting task. Cases with a starting position outside the list use a fresh rig
 * each, with the same event log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/text/RtlTextShaper.h"
#include "tests/game/ui/ScreensRig.h"

using namespace hush;
using namespace screens_testing;

namespace {

class TaskSystemTest : public ::testing::Test {
 protected:
  ScreensRig rig;
  TaskSystem& tasks = *rig.tasks;
  std::vector<std::string> events;
  // An event list entry that notes its name when it runs, through the real event list.
  reflect::OperationInfo note{
      .name = "Note", .arg = reflect::ArgKind::String, .invoke = [this](Object&, const reflect::Value& v) {
        // The target object is ignored; only the string argument stored with the entry is
        // recorded.
        events.push_back(std::get<std::string>(v));
      }};

  reflect::EventList noting(const std::string& what) {
    reflect::EventList list;
    // The entry refers to note by address, so the operation is a fixture member and not a local.
    // The task line serves merely as an existing object for the entry to target.
    list.add({Ref<Object>(static_cast<Object*>(rig.taskLine)), &note, what, "test: " + what});
    return list;
  }
  Task task(const std::string& key, const std::string& message) {
    return {key, message, noting("activate " + key), noting("complete " + key)};
  }
  void start(std::vector<Task> list, int index = 0) {
    tasks.tasks = std::move(list);
    // Both values are written before endBuild and the first step, which activate the task at this
    // index.
    tasks.currentTaskIndex = index;
    rig.endBuild();
    rig.step();
  }
  std::string shown(const std::string& message) const { return RtlTextShaper::FixTextForDisplay(message, true); }
};

TEST_F(TaskSystemTest, OnlyTheCurrentKeyAdvancesAndCompletionRunsBeforeTheNextActivation) {
  start({task("Player", "شروع"), task("Find", "کلید 2 را پیدا کن"), task("Hide", "پنهان شو")});
  EXPECT_EQ(events, (std::vector<std::string>{"activate Player"}));
  LogCapture log;
  tasks.CompleteTask("Find");    // not current
  tasks.CompleteTask("player");  // keys are case-sensitive
  EXPECT_EQ(tasks.currentKey(), "Player");
  // A key that does not match is ignored silently: no log line, no event and no change of
  // position.
  EXPECT_TRUE(log.entries().empty());

  tasks.CompleteTask("Player");
  // The order matters to level data: what a finished task undoes or hides must happen before the
  // next task's activation sets up its own state.
  EXPECT_EQ(events, (std::vector<std::string>{"activate Player", "complete Player", "activate Find"}));
  EXPECT_TRUE(log.contains(LogLevel::Info, "Task completed: Player"));
  EXPECT_EQ(tasks.currentTaskIndex, 1);
  EXPECT_EQ(rig.taskLine->text, shown("کلید 2 را پیدا کن"));
  EXPECT_EQ(rig.taskLine->text.find('2'), std::string::npos) << "digits are shown in Arabic-Indic forms";
}

TEST_F(TaskSystemTest, AnActivationThatCompletesItsOwnTaskAdvancesAgainInsideTheFirstCall) {
  Task find = task("Find", "پیدا کن");
  // This entry follows the one that notes the activation, and its target is the task system
  // itself, so activating "Find" calls CompleteTask("Find") while the outer call is still running.
  find.OnTaskActivate.add({Ref<Object>(static_cast<Object*>(&tasks)),
                           reflect::TypeRegistry::global().find("TaskSystem")->findOperation("CompleteTask"),
                           std::string("Find"), "complete Find at once"});
  start({task("Player", "شروع"), find, task("Hide", "پنهان شو")});
  tasks.CompleteTask("Player");
  // The outer call moves from position 0 to 1, and the activation there moves on to 2 before the
  // outer call returns.
  EXPECT_EQ(tasks.currentKey(), "Hide");
  // The message has to be written before the activation runs. Written afterwards, the outer call
  // would put the text of "Find" over that of "Hide".
  EXPECT_EQ(rig.taskLine->text, shown("پنهان شو"));
}

TEST_F(TaskSystemTest, AResetShowsTheSecondTaskAgainWithItsActivation) {
  start({task("Player", "شروع"), task("Find", "پیدا کن"), task("Hide", "پنهان شو")});
  tasks.CompleteTask("Player");
  tasks.CompleteTask("Find");
  // Earlier events are dropped so that the comparison below covers the reset alone.
  events.clear();
  tasks.ResetTasks();
  // A reset goes to position 1, not 0, so "Player" is neither shown nor activated again.
  EXPECT_EQ(tasks.currentKey(), "Find");
  EXPECT_EQ(rig.taskLine->text, shown("پیدا کن"));
  EXPECT_EQ(events, (std::vector<std::string>{"activate Find"}));
}

// Positions outside the list show no task (an empty line) instead of reading past it.
TEST_F(TaskSystemTest, PositionsOutsideTheListShowNoTask) {
  struct Case {
    const char* name;
    std::vector<Task> list;
    int start;
    std::function<void(TaskSystem&)> act;
    // A null warning means the case makes no demand on the log: finishing the last task is a
    // normal end of the list.
    const char* warning;
    std::vector<std::string> events;
  };
  auto none = [](TaskSystem&) {};
  const std::vector<Case> cases = {
      {"empty list", {}, 0, none, "TaskSystem: the task list is empty; no task is shown.", {}},
      {"start past the end",
       {task("A", "a")},
       3,
       none,
       "TaskSystem: the starting position 3 lies outside the list of 1 tasks; no task is shown.",
       {}},
      {"negative start",
       {task("A", "a")},
       -1,
       none,
       "TaskSystem: the starting position -1 lies outside the list of 1 tasks; no task is shown.",
       {}},
      {"last task completed",
       {task("A", "a"), task("B", "b")},
       1,
       [](TaskSystem& t) { t.CompleteTask("B"); },
       nullptr,
       {"activate B", "complete B"}},
      {"reset with one task",
       {task("A", "a")},
       0,
       [](TaskSystem& t) { t.ResetTasks(); },
       "TaskSystem: a reset needs at least two tasks, the list has 1; no task is shown.",
       {"activate A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a world that has not started yet. The fixture's own rig is never started
    // here and only supplies the object that the events target.
    ScreensRig local;
    events.clear();
    local.tasks->tasks = c.list;
    local.tasks->currentTaskIndex = c.start;
    // Old text is put in first, so an empty line afterwards proves that it was actually cleared.
    local.taskLine->text = "stale";
    LogCapture log;
    local.endBuild();
    local.step();
    c.act(*local.tasks);
    EXPECT_EQ(local.tasks->currentTask, nullptr);
    EXPECT_EQ(local.tasks->currentKey(), "");
    EXPECT_EQ(local.taskLine->text, "");
    if (c.warning) {
      EXPECT_TRUE(log.contains(LogLevel::Warning, c.warning));
    }
    EXPECT_EQ(events, c.events);
    // The argument equals what currentKey() returns when there is no task, so comparing keys alone
    // would not be enough to refuse this call.
    local.tasks->CompleteTask("");  // nothing current: still nothing happens
    EXPECT_EQ(events, c.events);
  }
}

}  // namespace
