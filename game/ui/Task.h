#pragma once
// One objective of the task list: the text shown while it is current and
// the level data's reactions to it becoming current and being completed.

#include <string>

#include "engine/reflect/EventList.h"

struct Task {
  std::string Key;
  std::string Message;  // may span several lines
  hush::reflect::EventList OnTaskActivate;
  hush::reflect::EventList OnTaskComplete;

  // Shows the message on the task line, then runs OnTaskActivate.
  void OnActivate() const;
  // Runs OnTaskComplete, then logs the completion.
  void OnComplete() const;
};

HUSH_REFLECT_RECORD(Task)
