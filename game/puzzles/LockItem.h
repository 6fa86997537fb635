#pragma once
// One wheel of the code lock: its place among the wheels and its face.

#include "engine/reflect/Codec.h"

struct LockItem {
  int Index = 0;
  int Number = 0;

  LockItem() = default;
  LockItem(int index, int number) : Index(index), Number(number) {}
};

HUSH_REFLECT_RECORD(LockItem)
