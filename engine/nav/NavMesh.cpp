/*
 * Bakes world triangles into a Detour navigation mesh with Recast and answers nearest-point and
 * path questions on it. bake converts the settings to cell units, runs the Recast stages in order
 * and packs the result as one tile for fromData. Tile bytes that were stored earlier enter through
 * fromData as well, so both routes pass the same checks before Detour sees the data. The queries
 * rely on the mesh and query object that fromData sets up.
 */
#include "engine/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace hush {

// Mixes the floats byte by byte, so their order in the array is part of the result. A new setting
// that shapes the mesh has to join the array, or two different bakes would share a hash.
std::uint64_t NavMeshSettings::hash() const {
  const float f[] = {agentRadius, agentHeight, agentClimb, maxSlope, cellSize, cellHeight, minRegionArea};
  std::uint64_t h = 1469598103934665603ull;
  const auto* p = reinterpret_cast<const unsigned char*>(f);
  for (std::size_t i = 0; i < sizeof(f); ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

namespace {

// Reads element `index` of the array at byte `offset`; callers have checked
// that it lies inside the data.
template <class T>
T element(const std::uint8_t* data, std::size_t offset, std::size_t index) {
  // Copying avoids reading a T through a pointer that may not be aligned for it.
  T out;
  std::memcpy(&out, data + offset + index * sizeof(T), sizeof(T));
  return out;
}

bool finite(const float* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// Detour trusts every count and index in a tile and reads wherever they
// point, so data that did not come straight from a bake (a cache file) is
// checked here first: the arrays fit in the data, every index stays inside
// its array, and the floats Detour quantises are finite. Returns what is
// wrong, or null.
const char* invalidTile(const std::vector<std::uint8_t>& bytes) {
  const std::uint8_t* data = bytes.data();
  dtMeshHeader h;
  if (bytes.size() < sizeof(h)) return "shorter than a tile header";
  std::memcpy(&h, data, sizeof(h));
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return "not a tile of this Detour version";
  // The off-mesh range is tested by subtraction because adding base and count could overflow an
  // int. With 10 polygons and base 8, at most 2 connections pass.
  if (h.polyCount < 1 || h.vertCount < 0 || h.maxLinkCount < 0 || h.detailMeshCount < 0 || h.detailVertCount < 0 ||
      h.detailTriCount < 0 || h.bvNodeCount < 0 || h.offMeshConCount < 0 || h.offMeshBase < 0 ||
      h.offMeshBase > h.polyCount || h.offMeshConCount > h.polyCount - h.offMeshBase)
    return "counts out of range";
  if (!finite(h.bmin, 3) || !finite(h.bmax, 3) || !std::isfinite(h.bvQuantFactor) || !std::isfinite(h.walkableClimb) ||
      !std::isfinite(h.walkableRadius) || !std::isfinite(h.walkableHeight))
    return "bounds that are not numbers";
  // The arrays follow the header in this order, each padded to 4 bytes.
  auto align4 = [](std::uint64_t n) { return (n + 3) & ~std::uint64_t{3}; };
  // Only offsets are worked out here; no array is read until the total has been compared with the
  // data's size. take returns an array's start and moves past its padded end: 2 vertices are 6
  // floats, so the polygons start 24 bytes after the vertices.
  std::uint64_t at = align4(sizeof(dtMeshHeader));
  auto take = [&](std::uint64_t count, std::uint64_t size) {
    const std::uint64_t start = at;
    at += align4(count * size);
    return static_cast<std::size_t>(start);
  };
  const std::size_t verts = take(static_cast<std::uint64_t>(h.vertCount) * 3, sizeof(float));
  const std::size_t polys = take(h.polyCount, sizeof(dtPoly));
  take(h.maxLinkCount, sizeof(dtLink));
  const std::size_t details = take(h.detailMeshCount, sizeof(dtPolyDetail));
  const std::size_t detailVerts = take(static_cast<std::uint64_t>(h.detailVertCount) * 3, sizeof(float));
  const std::size_t detailTris = take(static_cast<std::uint64_t>(h.detailTriCount) * 4, 1);
  const std::size_t bvNodes = take(h.bvNodeCount, sizeof(dtBVNode));
  const std::size_t offMesh = take(h.offMeshConCount, sizeof(dtOffMeshConnection));
  if (at > bytes.size()) return "arrays longer than the data";

  for (int i = 0; i < h.vertCount * 3; ++i)
    if (!std::isfinite(element<float>(data, verts, static_cast<std::size_t>(i))))
      return "a vertex that is not a number";
  for (int i = 0; i < h.polyCount; ++i) {
    const auto p = element<dtPoly>(data, polys, static_cast<std::size_t>(i));
    const bool offMeshPoly = p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION;
    if (p.vertCount < (offMeshPoly ? 2 : 3) || p.vertCount > DT_VERTS_PER_POLYGON) return "a polygon of a bad size";
    for (int k = 0; k < p.vertCount; ++k) {
      if (p.verts[k] >= h.vertCount) return "a polygon corner past the vertices";
      // Neighbours are stored as index plus one, with 0 for none, so a value equal to polyCount
      // still names the last polygon. DT_EXT_LINK marks an edge on the tile's border, whose value
      // is not a polygon index.
      const unsigned nei = p.neis[k];
      if (nei != 0 && !(nei & DT_EXT_LINK) && nei > static_cast<unsigned>(h.polyCount))
        return "a neighbour past the polygons";
    }
    // Off-mesh connections are two-point links without a surface, so the detail checks do not
    // apply to them.
    if (offMeshPoly) continue;
    if (i >= h.detailMeshCount) return "a polygon without its detail mesh";
    const auto d = element<dtPolyDetail>(data, details, static_cast<std::size_t>(i));
    // The bases are widened to 64 bits so that a huge base cannot wrap round and pass.
    if (std::uint64_t{d.vertBase} + d.vertCount > static_cast<std::uint64_t>(h.detailVertCount) ||
        std::uint64_t{d.triBase} + d.triCount > static_cast<std::uint64_t>(h.detailTriCount))
      return "a detail mesh past its arrays";
    for (unsigned t = 0; t < d.triCount; ++t)
      for (unsigned k = 0; k < 3; ++k) {
        // A detail triangle is 4 bytes, three corners and a flag byte. Corners below the polygon's
        // vertCount mean its own corners, higher ones its extra detail vertices: with 4 corners
        // and 2 extras, 0 to 5 are valid.
        const unsigned v = data[detailTris + (d.triBase + t) * 4 + k];
        if (v >= static_cast<unsigned>(p.vertCount) + d.vertCount) return "a detail triangle past its vertices";
      }
  }
  for (int i = 0; i < h.detailVertCount * 3; ++i)
    if (!std::isfinite(element<float>(data, detailVerts, static_cast<std::size_t>(i))))
      return "a detail vertex that is not a number";
  for (int i = 0; i < h.bvNodeCount; ++i) {
    // Inner node 3 with i = -4 skips to node 7, which needs at least 7 nodes; landing exactly on
    // the end finishes the walk.
    const auto n = element<dtBVNode>(data, bvNodes, static_cast<std::size_t>(i));
    // A leaf names a polygon; an inner node skips ahead by its escape index.
    if (n.i >= 0 ? n.i >= h.polyCount : static_cast<std::int64_t>(i) - n.i > h.bvNodeCount)
      return "a bounding volume node past its arrays";
  }
  for (int i = 0; i < h.offMeshConCount; ++i) {
    const auto c = element<dtOffMeshConnection>(data, offMesh, static_cast<std::size_t>(i));
    if (c.poly >= h.polyCount || !finite(c.pos, 6) || !std::isfinite(c.rad)) return "a bad off-mesh connection";
  }
  return nullptr;
}

}  // namespace

// Owns the Detour objects. The query refers to the mesh, so it is freed first; both may still be
// null when fromData gives up halfway, which Detour's free functions accept. Searches write to the
// query's node pool even from const methods, so calls on one NavMesh must not overlap.
struct NavMesh::Impl {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  ~Impl() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
};

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

void* NavMesh::detourMesh() const { return impl_->mesh; }
void* NavMesh::detourQuery() const { return impl_->query; }

namespace {

// Frees a Recast object on every way out of bake, including the early returns; Free is the
// matching Recast function.
template <class T, void (*Free)(T*)>
struct Owned {
  T* p = nullptr;
  ~Owned() { Free(p); }
};

// error may be null when the caller does not want the reason. The text is copied, so it may come
// from a temporary string.
bool fail(std::string* error, const char* what) {
  if (error) *error = what;
  return false;
}

}  // namespace

// Returns null with a reason when a stage fails or nothing walkable is left. The stages run from
// heightfield through regions, contours and polygons to the detail mesh, and each needs the
// results of earlier ones.
std::unique_ptr<NavMesh> NavMesh::bake(const NavGeometry& geo, const NavMeshSettings& s, std::string* error) {
  if (geo.empty()) {
    fail(error, "no walkable geometry to bake");
    return nullptr;
  }
  const int nverts = static_cast<int>(geo.vertices.size() / 3);
  const int ntris = static_cast<int>(geo.triangles.size() / 3);

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlope;
  // Recast wants whole cells, rounded to the cautious side: height and radius up, climb down. With
  // 0.2 high cells, a height of 1.7 becomes 9 cells and a climb of 0.5 becomes 2; with 0.3 wide
  // cells, a radius of 0.4 becomes 2.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Areas become cell counts: with 0.25 wide cells, the 20 square units below are 320 cells.
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = static_cast<int>(20.0f / (cfg.cs * cfg.cs));
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = 6.0f * cfg.cs;
  cfg.detailSampleMaxError = 1.0f * cfg.ch;
  rcCalcBounds(geo.vertices.data(), nverts, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  rcContext ctx(false);
  Owned<rcHeightfield, rcFreeHeightField> solid{rcAllocHeightfield()};
  if (!solid.p || !rcCreateHeightfield(&ctx, *solid.p, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    fail(error, "could not create the heightfield");
    return nullptr;
  }
  // A floor is walkable whichever way its triangles wind.
  std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), RC_NULL_AREA);
  const float walkableCos = std::cos(cfg.walkableSlopeAngle / 180.0f * RC_PI);
  for (int t = 0; t < ntris; ++t) {
    const float* a = &geo.vertices[static_cast<std::size_t>(geo.triangles[t * 3]) * 3];
    const float* b = &geo.vertices[static_cast<std::size_t>(geo.triangles[t * 3 + 1]) * 3];
    const float* c = &geo.vertices[static_cast<std::size_t>(geo.triangles[t * 3 + 2]) * 3];
    // The normal's y part over its length is the cosine of the slope. At a 45 degree limit (0.707)
    // a 30 degree slope gives 0.866 and is walkable, while 60 degrees gives 0.5 and is not.
    // Triangles of almost no area are left out, which also avoids dividing by zero.
    const Vec3 n = glm::cross(Vec3(b[0] - a[0], b[1] - a[1], b[2] - a[2]), Vec3(c[0] - a[0], c[1] - a[1], c[2] - a[2]));
    const float len = glm::length(n);
    if (len > 1e-9f && std::abs(n.y) / len > walkableCos) areas[static_cast<std::size_t>(t)] = RC_WALKABLE_AREA;
  }
  if (!rcRasterizeTriangles(&ctx, geo.vertices.data(), nverts, geo.triangles.data(), areas.data(), ntris, *solid.p,
                            cfg.walkableClimb)) {
    fail(error, "could not rasterise the geometry");
    return nullptr;
  }
  // The order matters: the first filter makes low steps walkable again and would undo the ledge
  // filter if it ran after it.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid.p);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid.p);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid.p);

  // Erosion pulls the walkable area in by the agent's radius, so paths can treat the agent as a
  // point. It has to come before the regions are built, and those need the distance field. The
  // chain stops at the first failure.
  Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf{rcAllocCompactHeightfield()};
  if (!chf.p || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid.p, *chf.p) ||
      !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf.p) || !rcBuildDistanceField(&ctx, *chf.p) ||
      !rcBuildRegions(&ctx, *chf.p, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    fail(error, "could not build walkable regions");
    return nullptr;
  }
  Owned<rcContourSet, rcFreeContourSet> cset{rcAllocContourSet()};
  if (!cset.p || !rcBuildContours(&ctx, *chf.p, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset.p)) {
    fail(error, "could not build contours");
    return nullptr;
  }
  Owned<rcPolyMesh, rcFreePolyMesh> pmesh{rcAllocPolyMesh()};
  if (!pmesh.p || !rcBuildPolyMesh(&ctx, *cset.p, cfg.maxVertsPerPoly, *pmesh.p)) {
    fail(error, "could not build polygons");
    return nullptr;
  }
  Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh{rcAllocPolyMeshDetail()};
  if (!dmesh.p ||
      !rcBuildPolyMeshDetail(&ctx, *pmesh.p, *chf.p, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh.p)) {
    fail(error, "could not build the detail mesh");
    return nullptr;
  }
  if (pmesh.p->npolys == 0) {
    fail(error, "the geometry has no walkable area for this agent size");
    return nullptr;
  }
  // Detour's default filter skips polygons whose flags are 0, so without this step no query would
  // find the walkable ones.
  for (int i = 0; i < pmesh.p->npolys; ++i)
    if (pmesh.p->areas[i] == RC_WALKABLE_AREA) pmesh.p->flags[i] = 1;

  dtNavMeshCreateParams params{};
  params.verts = pmesh.p->verts;
  params.vertCount = pmesh.p->nverts;
  params.polys = pmesh.p->polys;
  params.polyAreas = pmesh.p->areas;
  params.polyFlags = pmesh.p->flags;
  params.polyCount = pmesh.p->npolys;
  params.nvp = pmesh.p->nvp;
  params.detailMeshes = dmesh.p->meshes;
  params.detailVerts = dmesh.p->verts;
  params.detailVertsCount = dmesh.p->nverts;
  params.detailTris = dmesh.p->tris;
  params.detailTriCount = dmesh.p->ntris;
  // These three are in world units, unlike the cell counts in cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentClimb;
  rcVcopy(params.bmin, pmesh.p->bmin);
  rcVcopy(params.bmax, pmesh.p->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* navData = nullptr;
  int navDataSize = 0;
  if (!dtCreateNavMeshData(&params, &navData, &navDataSize)) {
    fail(error, "could not create the navigation mesh data");
    return nullptr;
  }
  // Detour allocated navData, so it is copied out and released with dtFree before fromData makes
  // its own buffer.
  std::vector<std::uint8_t> data(navData, navData + navDataSize);
  dtFree(navData);
  return fromData(data, error);
}

std::unique_ptr<NavMesh> NavMesh::fromData(const std::vector<std::uint8_t>& data, std::string* error) {
  if (const char* wrong = invalidTile(data)) {
    fail(error, ("the navigation mesh data is not valid: " + std::string(wrong)).c_str());
    return nullptr;
  }
  auto nm = std::unique_ptr<NavMesh>(new NavMesh());
  nm->data_ = data;
  nm->impl_->mesh = dtAllocNavMesh();
  // Detour keeps using the buffer: hand it a copy that it frees itself.
  auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(data.size()), DT_ALLOC_PERM));
  if (!copy || data.empty()) {
    dtFree(copy);
    fail(error, "empty navigation mesh data");
    return nullptr;
  }
  std::memcpy(copy, data.data(), data.size());
  // DT_TILE_FREE_DATA passes the buffer to the mesh only if init succeeds; after a failure it
  // still belongs to this function and is freed here.
  if (dtStatusFailed(nm->impl_->mesh->init(copy, static_cast<int>(data.size()), DT_TILE_FREE_DATA))) {
    dtFree(copy);
    fail(error, "the navigation mesh data is not valid");
    return nullptr;
  }
  nm->impl_->query = dtAllocNavMeshQuery();
  if (dtStatusFailed(nm->impl_->query->init(nm->impl_->mesh, 2048))) {
    fail(error, "could not create the navigation query");
    return nullptr;
  }
  return nm;
}

// Detour searches a box, so a hit near its corner can lie outside the radius: with radius 1, a
// point 0.9 away in both x and z is 1.27 away and is refused. A negative radius finds nothing.
std::optional<Vec3> NavMesh::nearestPoint(const Vec3& position, float radius) const {
  if (radius < 0) return std::nullopt;
  const float ext[3] = {radius, radius, radius};
  dtPolyRef ref = 0;
  float pt[3];
  if (dtStatusFailed(impl_->query->findNearestPoly(&position.x, ext, &impl_->filter, &ref, pt)) || !ref)
    return std::nullopt;
  const Vec3 p(pt[0], pt[1], pt[2]);
  if (glm::length(p - position) > radius) return std::nullopt;
  return p;
}

// Unlike nearestPoint, accepts Detour's answer without a distance check, so height and width can
// have different limits.
std::optional<Vec3> NavMesh::nearestPointInBox(const Vec3& centre, const Vec3& halfExtents) const {
  dtPolyRef ref = 0;
  float pt[3];
  if (dtStatusFailed(impl_->query->findNearestPoly(&centre.x, &halfExtents.x, &impl_->filter, &ref, pt)) || !ref)
    return std::nullopt;
  return Vec3(pt[0], pt[1], pt[2]);
}

// Both ends are first moved to the mesh, up to 2 units sideways and 4 up or down; the result is
// empty if either finds no polygon. If the target cannot be reached, Detour returns the way to the
// polygon nearest to it, so the last point may not be the target.
std::vector<Vec3> NavMesh::findPath(const Vec3& from, const Vec3& to) const {
  const float ext[3] = {2.0f, 4.0f, 2.0f};
  dtPolyRef startRef = 0, endRef = 0;
  float startPt[3], endPt[3];
  impl_->query->findNearestPoly(&from.x, ext, &impl_->filter, &startRef, startPt);
  impl_->query->findNearestPoly(&to.x, ext, &impl_->filter, &endRef, endPt);
  if (!startRef || !endRef) return {};
  dtPolyRef polys[256];
  int npolys = 0;
  impl_->query->findPath(startRef, endRef, startPt, endPt, &impl_->filter, polys, &npolys, 256);
  if (npolys == 0) return {};
  float straight[256 * 3];
  int nstraight = 0;
  // Pulls the polygon corridor into a taut line of corner points, start and end included. At most
  // 256 polygons and 256 corners fit, so a very long route is cut short.
  impl_->query->findStraightPath(startPt, endPt, polys, npolys, straight, nullptr, nullptr, &nstraight, 256);
  std::vector<Vec3> out;
  for (int i = 0; i < nstraight; ++i) out.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
  return out;
}

int NavMesh::polygonCount() const {
  const dtNavMesh* m = impl_->mesh;
  int count = 0;
  for (int i = 0; i < m->getMaxTiles(); ++i) {
    // Unused tile slots have no header and are skipped.
    const dtMeshTile* t = m->getTile(i);
    if (t && t->header) count += t->header->polyCount;
  }
  return count;
}

// An edge between two polygons is listed twice, once from each side.
std::vector<std::pair<Vec3, Vec3>> NavMesh::edges() const {
  std::vector<std::pair<Vec3, Vec3>> out;
  const dtNavMesh* m = impl_->mesh;
  for (int i = 0; i < m->getMaxTiles(); ++i) {
    const dtMeshTile* t = m->getTile(i);
    if (!t || !t->header) continue;
    for (int p = 0; p < t->header->polyCount; ++p) {
      const dtPoly& poly = t->polys[p];
      if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
      auto vert = [&](int k) {
        const float* v = &t->verts[poly.verts[k] * 3];
        return Vec3(v[0], v[1], v[2]);
      };
      // The remainder closes the outline: 4 corners give 0-1, 1-2, 2-3 and 3-0.
      for (int k = 0; k < poly.vertCount; ++k) out.emplace_back(vert(k), vert((k + 1) % poly.vertCount));
    }
  }
  return out;
}

}  // namespace hush
