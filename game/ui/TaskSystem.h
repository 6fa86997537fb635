#pragma once
// The list of tasks shown one at a time. A task is completed by its key
// while it is current; its completion events run, then the next task is
// shown and its activation events run.

#include <string>
#include <vector>

#include "engine/ui/text/UiText.h"
#include "game/core/PersistentSingleton.h"
#include "game/ui/Task.h"

class TaskSystem : public PersistentSingleton<TaskSystem> {
 public:
  // The task now shown, an entry of tasks; null when the position lies
  // outside the list (an empty list, or past the last task).
  Task* currentTask = nullptr;
  std::vector<Task> tasks;  // in play order
  hush::Ref<hush::ui::UiText> taskText;
  int currentTaskIndex = 0;  // the level data may start elsewhere

  // The current task's key; empty when there is none.
  const std::string& currentKey() const;

  void CompleteTask(const std::string& key);
  // Shows the current task and runs its activation events.
  void ActivateLastTask();
  // Back to the second task, where the list stands just after play began.
  void ResetTasks();

  void showMessage(const std::string& message);

 protected:
  void onFirstFrame() override;

 private:
  // Points currentTask at currentTaskIndex, or at nothing outside the list.
  void selectCurrent();
};
