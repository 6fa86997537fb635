/*
 * Keeps recent frame times in a ring and turns a small Dear ImGui window into the engine's own
 * draw list. The constructor makes a private ImGui context and copies its font atlas into an
 * Image; frame() records the time, lays out the window and the scene lines, then translates
 * ImGui's draw data into list_. Both save the context that was current and put it back, so other
 * ImGui users are not disturbed.
 */
#include "engine/render/DevOverlay.h"

#include <array>
#include <cstdio>
#include <cstring>

#include <imgui.h>

namespace hush::render {

struct DevOverlay::Impl {
  ImGuiContext* context = nullptr;
  std::shared_ptr<Image> font;
  std::array<float, 120> history{};
  // history is a ring: next is the slot written next, and count stops at 120. Slots fill from 0
  // upwards, so the first count entries are the valid ones before and after it wraps.
  std::size_t next = 0, count = 0;
};

DevOverlay::DevOverlay() : impl_(std::make_unique<Impl>()) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  impl_->context = ImGui::CreateContext();
  ImGui::SetCurrentContext(impl_->context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // Coverage only, drawn as white with it, as the game's text is; the
  // library's own copy goes once ours is made.
  io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
  impl_->font = std::make_shared<Image>(w, h, 1);
  std::memcpy(impl_->font->pixels().data(), pixels, static_cast<std::size_t>(w) * h);
  io.Fonts->ClearTexData();
  // The image's address serves as the texture id, by which frame() knows the commands that draw
  // with the font.
  io.Fonts->SetTexID(static_cast<ImTextureID>(impl_->font.get()));
  ImGui::StyleColorsDark();
  ImGui::SetCurrentContext(previous);
}

DevOverlay::~DevOverlay() { ImGui::DestroyContext(impl_->context); }

float DevOverlay::averageFrameSeconds() const {
  if (impl_->count == 0) return 0.0f;
  float sum = 0;
  for (std::size_t i = 0; i < impl_->count; ++i) sum += impl_->history[i];
  return sum / static_cast<float>(impl_->count);
}

void DevOverlay::frame(float seconds, int width, int height, const std::string& details) {
  impl_->history[impl_->next] = seconds;
  impl_->next = (impl_->next + 1) % impl_->history.size();
  impl_->count = std::min(impl_->count + 1, impl_->history.size());
  list_.clear();
  // The list is already cleared here, so a hidden overlay leaves nothing to draw, yet its time is
  // recorded.
  if (!visible || width <= 0 || height <= 0) return;

  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(impl_->context);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  // ImGui wants a positive time step; the history keeps the value as given.
  io.DeltaTime = seconds > 0.0f ? seconds : 1.0f / 60.0f;
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(10, 10));
  ImGui::SetNextWindowBgAlpha(0.6f);
  ImGui::Begin("Developer", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
  const float avg = averageFrameSeconds();
  ImGui::Text("%.2f ms  %.1f fps", avg * 1000.0f, avg > 0 ? 1.0f / avg : 0.0f);
  std::array<float, 120> ordered{};
  // Starting at next puts the oldest time first once the ring is full. After 3 frames the first
  // 117 values are still 0 and the three times sit at the right end.
  for (std::size_t i = 0; i < impl_->history.size(); ++i)
    ordered[i] = impl_->history[(impl_->next + i) % impl_->history.size()] * 1000.0f;
  ImGui::PlotLines("##frames", ordered.data(), static_cast<int>(ordered.size()), 0, nullptr, 0.0f, 40.0f,
                   ImVec2(200, 40));
  if (!details.empty()) ImGui::TextUnformatted(details.c_str());
  ImGui::End();
  ImDrawList* behind = ImGui::GetBackgroundDrawList();
  for (const OverlayLine& l : sceneLines)
    behind->AddLine(ImVec2(l.from.x, l.from.y), ImVec2(l.to.x, l.to.y),
                    ImGui::ColorConvertFloat4ToU32(ImVec4(l.color.r, l.color.g, l.color.b, l.color.a)), 1.5f);
  ImGui::Render();

  const ImDrawData* data = ImGui::GetDrawData();
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* cl = data->CmdLists[n];
    const auto base = static_cast<std::uint32_t>(list_.vertices.size());
    for (const ImDrawVert& v : cl->VtxBuffer) {
      const ImVec4 c = ImGui::ColorConvertU32ToFloat4(v.col);
      list_.vertices.push_back({{v.pos.x, v.pos.y}, {v.uv.x, v.uv.y}, {c.x, c.y, c.z, c.w}});
    }
    const auto indexBase = static_cast<std::uint32_t>(list_.indices.size());
    // ImGui numbers vertices from 0 in each list, so with 100 vertices already joined, index 5
    // becomes 105.
    for (ImDrawIdx i : cl->IdxBuffer) list_.indices.push_back(base + i);
    for (const ImDrawCmd& cmd : cl->CmdBuffer) {
      if (cmd.UserCallback || cmd.ElemCount == 0) continue;
      ui::UiDrawCommand d;
      d.texture = cmd.TextureId == impl_->font.get() ? impl_->font : nullptr;
      d.firstIndex = indexBase + cmd.IdxOffset;
      d.indexCount = cmd.ElemCount;
      d.clip = true;
      // From two corners to a corner and a size: (10, 10, 210, 50) becomes (10, 10, 200, 40).
      d.clipRect = {cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z - cmd.ClipRect.x, cmd.ClipRect.w - cmd.ClipRect.y};
      list_.commands.push_back(d);
    }
  }
  ImGui::SetCurrentContext(previous);
}

}  // namespace hush::render
