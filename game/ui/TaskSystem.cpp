/*
 * Steps through the task list by position. currentTaskIndex is the source and currentTask is
 * derived from it, so each change of the index is followed by selectCurrent and then
 * ActivateLastTask, which shows the message and fires the events.
 */
#include "game/ui/TaskSystem.h"

#include "engine/core/Log.h"
#include "game/text/RtlTextShaper.h"

using namespace hush;

const std::string& TaskSystem::currentKey() const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string none;
  return currentTask ? currentTask->Key : none;
}

void TaskSystem::onFirstFrame() {
  selectCurrent();
  if (!currentTask)
    log::warning(tasks.empty()
                     ? std::string("TaskSystem: the task list is empty; no task is shown.")
                     : "TaskSystem: the starting position " + std::to_string(currentTaskIndex) +
                           " lies outside the list of " + std::to_string(tasks.size()) + " tasks; no task is shown.");
  ActivateLastTask();
}

void TaskSystem::selectCurrent() {
  // With 3 tasks, positions 0 to 2 select an entry; -1 and 3 select none. The pointer aims into
  // the vector's storage, so select again after anything that may reallocate tasks.
  const bool inside = currentTaskIndex >= 0 && currentTaskIndex < static_cast<int>(tasks.size());
  currentTask = inside ? &tasks[static_cast<std::size_t>(currentTaskIndex)] : nullptr;
}

void TaskSystem::ActivateLastTask() {
  if (!currentTask) {
    showMessage("");
    return;
  }
  currentTask->OnActivate();
}

void TaskSystem::CompleteTask(const std::string& key) {
  // A key that is not the current task's is ignored, so tasks cannot be completed out of order or
  // twice in a row by one unique key.
  if (!currentTask || key != currentTask->Key) return;
  if (currentTaskIndex >= static_cast<int>(tasks.size())) return;
  // Runs before the index moves: completion events still see the finished task as current.
  currentTask->OnComplete();
  ++currentTaskIndex;
  selectCurrent();
  // After the last task there is nothing to show: the line is cleared.
  ActivateLastTask();
}

void TaskSystem::ResetTasks() {
  if (tasks.size() < 2)
    log::warning("TaskSystem: a reset needs at least two tasks, the list has " + std::to_string(tasks.size()) +
                 "; no task is shown.");
  // Positions count from 0, so 1 is the second task. With a single task this selects none and the
  // line is cleared.
  currentTaskIndex = 1;
  selectCurrent();
  ActivateLastTask();
}

void TaskSystem::showMessage(const std::string& message) {
  if (taskText) RtlTextShaper::FixTextForDisplay(message, true, taskText->text);
}

HUSH_REGISTER_TYPES(registerTaskSystem) {
  reflect::record<Task>("Task")
      .field("Key", &Task::Key)
      .field("Message", &Task::Message)
      .field("OnTaskActivate", &Task::OnTaskActivate)
      .field("OnTaskComplete", &Task::OnTaskComplete);
  auto t = registry.component<TaskSystem>("TaskSystem");
  registerSingletonFields(t);
  t.field("tasks", &TaskSystem::tasks)
      .field("taskText", &TaskSystem::taskText)
      .field("currentTaskIndex", &TaskSystem::currentTaskIndex)
      .op("CompleteTask", &TaskSystem::CompleteTask)
      .op("ActivateLastTask", &TaskSystem::ActivateLastTask)
      .op("ResetTasks", &TaskSystem::ResetTasks);
}
