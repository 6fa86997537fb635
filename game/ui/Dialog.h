#pragma once
// One spoken line: its voice clip and its subtitle, asked for by key.

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/reflect/Codec.h"

struct Dialog {
  std::string Key;
  std::shared_ptr<hush::AudioClip> Sound;
  std::string Text;  // logical (typing) order; may hold line breaks
  bool PlayOnce = true;
  bool Active = true;  // whether the line may play now; not for designers to set
};

HUSH_REFLECT_RECORD(Dialog)
