#pragma once
// An on-screen combination lock. Its object's second child holds the wheels,
// one child each (an image for the face and a button); a tap turns a wheel to
// its next face, wrapping round. When the faces read `password`, the success
// list runs, once.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/level/Image.h"
#include "engine/reflect/EventList.h"
#include "engine/ui/UiImage.h"
#include "game/puzzles/LockItem.h"

class LockSystem : public hush::Component {
 public:
  LockSystem() : password("1234") {}

  std::string password;
  std::string typedPassword = "0000";
  std::vector<std::shared_ptr<hush::Image>> sprites;  // face n shows digit n
  hush::reflect::EventList onCorrectPassword;
  std::shared_ptr<hush::AudioClip> tapSFX;
  bool correctPassword = false;
  hush::Ref<hush::SceneObject> lockParent;
  std::vector<LockItem> lockItems;

  // A restart from the initial state: unsolved, every wheel on its first face.
  void LoadInitialSavedState();
  // The tap of wheel i, as its button does it.
  void Tap(int i);

 protected:
  void onFirstFrame() override;

 private:
  void updateUserTypePass();
  hush::ui::UiImage* wheelImage(int i) const;

  std::string initialTypedPassword_;
  bool started_ = false;  // its first frame has run
};
