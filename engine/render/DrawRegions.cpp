/*
 * Lays a grid over the object along the part edges that cross it, so that no cell straddles an
 * edge, then joins cells with equal part sets into larger rectangles.
 */
#include "engine/render/DrawRegions.h"

#include <algorithm>

namespace hush::render {
namespace {

// The part edges strictly inside [from, to), with both ends.
void cuts(int from, int to, const PixelRect* parts, int count, bool alongX, std::vector<int>& out) {
  out.clear();
  out.push_back(from);
  out.push_back(to);
  for (int k = 0; k < count; ++k) {
    if (parts[k].empty()) continue;
    const int ends[2] = {alongX ? parts[k].x0 : parts[k].y0, alongX ? parts[k].x1 : parts[k].y1};
    for (const int e : ends)
      if (e > from && e < to) out.push_back(e);
  }
  std::sort(out.begin(), out.end());
  // Parts that share an edge would otherwise give cells of no width.
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace

void splitIntoRegions(const PixelRect& object, const PixelRect* parts, int count, std::vector<DrawRegion>& out) {
  out.clear();
  if (object.empty()) return;
  thread_local std::vector<int> xs, ys;
  cuts(object.x0, object.x1, parts, count, true, xs);
  cuts(object.y0, object.y1, parts, count, false, ys);
  // An object 0..10 both ways and a part x 4..20, y 0..5 give xs 0, 4, 10 and ys 0, 5, 10: two
  // regions in the first band, one full-width in the second.
  for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
    const std::size_t bandStart = out.size();
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
      const PixelRect cell{xs[i], ys[j], xs[i + 1], ys[j + 1]};
      unsigned inside = 0;
      for (int k = 0; k < count; ++k)
        if (!parts[k].empty() && parts[k].contains(cell)) inside |= 1u << k;
      // Without the bandStart test, a row's first cell could widen the last run of the band
      // before.
      if (out.size() > bandStart && out.back().parts == inside)
        out.back().rect.x1 = cell.x1;
      else
        out.push_back({cell, inside});
    }
    // A run the same as one ending where this band starts grows that one down.
    for (std::size_t r = bandStart; r < out.size();) {
      const auto same =
          std::find_if(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(bandStart), [&](const DrawRegion& p) {
            return p.rect.y1 == ys[j] && p.rect.x0 == out[r].rect.x0 && p.rect.x1 == out[r].rect.x1 &&
                   p.parts == out[r].parts;
          });
      if (same == out.begin() + static_cast<std::ptrdiff_t>(bandStart)) {
        ++r;
        continue;
      }
      same->rect.y1 = ys[j + 1];
      // The next run slides into place r, so r is not advanced; bandStart still holds, as nothing
      // before it is erased.
      out.erase(out.begin() + static_cast<std::ptrdiff_t>(r));
    }
  }
}

}  // namespace hush::render
