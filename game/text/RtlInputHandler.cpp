#include "game/text/RtlInputHandler.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/text/RtlTextShaper.h"

void RtlInputHandler::onEnable() {
  _textMesh = getComponent<hush::ui::UiText>();
  if (hush::ui::UiText* text = _textMesh.get()) text->rightToLeft = true;
  Refresh();
}

void RtlInputHandler::EditorFieldChanged() {
  if (!_textMesh) _textMesh = getComponent<hush::ui::UiText>();
  Refresh();
}

void RtlInputHandler::Refresh() {
  hush::ui::UiText* text = _textMesh.get();
  if (!text) return;
  // Always from the logical text, never from what is on display, so shaping
  // again gives the same result.
  text->text = RtlTextShaper::FixTextForDisplay(logicalText, true);
}

HUSH_REGISTER_TYPES(registerRtlInputHandler) {
  registry.component<RtlInputHandler>("RtlInputHandler").field("logicalText", &RtlInputHandler::logicalText);
}
