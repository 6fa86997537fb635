#pragma once
// A fixed Persian label: the designer types logicalText in logical order and
// the text component on the same object shows it shaped, in right-to-left
// mode. The label is shaped each time the handler is enabled; changing
// logicalText from code shows after the next disable and enable.

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/text/UiText.h"

class RtlInputHandler : public hush::Component {
 public:
  std::string logicalText;

  // The level editor calls this when a field of the handler changes, for a
  // live preview: picks up a text component added since, then refreshes.
  // It leaves the right-to-left mode alone.
  void EditorFieldChanged();

  hush::ui::UiText* textMesh() const { return _textMesh.get(); }

 protected:
  void onEnable() override;

 private:
  // Shows the shaped logicalText; nothing without a text component.
  void Refresh();

  hush::Ref<hush::ui::UiText> _textMesh;
};
