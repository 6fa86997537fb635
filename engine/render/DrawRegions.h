#pragma once
// Cuts an object's rectangle on screen into rectangles that each lie wholly
// inside or wholly outside each of a few parts (the rectangles where each
// light may reach it), so that each can be drawn with only its own lights.
// Neighbours that agree are merged, along rows first and then down.

#include <vector>

#include "engine/render/LightFootprint.h"

namespace hush::render {

struct DrawRegion {
  PixelRect rect;
  unsigned parts = 0;  // bit k: inside parts[k]
};

// At most 32 parts; empty ones hold nothing. The regions cover `object`
// exactly, without overlap.
void splitIntoRegions(const PixelRect& object, const PixelRect* parts, int count, std::vector<DrawRegion>& out);

}  // namespace hush::render
