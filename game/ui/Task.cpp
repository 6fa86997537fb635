/*
 * Activation writes the message before its events run, so a message those events show replaces it.
 */
#include "game/ui/Task.h"

#include "engine/core/Log.h"
#include "game/ui/TaskSystem.h"

void Task::OnActivate() const {
  TaskSystem::Instance().showMessage(Message);
  OnTaskActivate.invoke();
}

void Task::OnComplete() const {
  OnTaskComplete.invoke();
  hush::log::info("Task completed: " + Key);
}
