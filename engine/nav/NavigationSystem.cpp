/*
 * Bakes or loads the level's navigation mesh, then steers the registered agents over it with one
 * Detour crowd. Agents enter through add(), and run() does nothing while there are none; otherwise
 * it makes the crowd, which in turn asks for the mesh. Each frame then has three steps: seat
 * agents and hand over their parameters and destinations, update the crowd once, and copy
 * positions and path state back. An agent's crowdIndex_ ties it to its slot in the crowd; -1 means
 * not seated, so it has to be cleared whenever that slot goes away.
 */
#include "engine/nav/NavigationSystem.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <vector>

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/StaticGeometry.h"

namespace hush {

struct NavigationSystem::Crowd {
  dtCrowd* crowd = nullptr;
  // The crowd comes from dtAllocCrowd, so it has to go back through Detour's own free function,
  // not delete.
  ~Crowd() { dtFreeCrowd(crowd); }
};

namespace {
// The cache file: magic, geometry key, data size, checksum of the data, data.
constexpr char kCacheMagic[8] = {'H', 'U', 'S', 'H', 'N', 'A', 'V', '3'};
constexpr int kMaxAgents = 64;
// Half sizes of the search box: a point up to 2 units away sideways or 4 up or down can still find
// a polygon.
const float kQueryExtents[3] = {2.0f, 4.0f, 2.0f};

// 64-bit FNV-1a: a flipped or lost byte anywhere in the data changes it.
std::uint64_t checksum(const std::vector<std::uint8_t>& data) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint8_t b : data) h = (h ^ b) * 1099511628211ull;
  return h;
}

// The cached mesh data for this key, or nothing when the file is missing,
// cut short, written for other geometry or damaged in any byte.
std::optional<std::vector<std::uint8_t>> readCache(const std::filesystem::path& file, std::uint64_t key) {
  std::ifstream in(file, std::ios::binary);
  char magic[8];
  std::uint64_t stored = 0, size = 0, sum = 0;
  auto read = [&](std::uint64_t& v) { return static_cast<bool>(in.read(reinterpret_cast<char*>(&v), sizeof(v))); };
  // The tests stop at the first failure, so each header value is read only after the previous one
  // passed. The size is limited to below 1 GiB before it is used to allocate, which keeps a
  // damaged header from asking for a huge buffer.
  if (!in.read(magic, 8) || std::memcmp(magic, kCacheMagic, 8) != 0 || !read(stored) || stored != key || !read(size) ||
      size == 0 || size >= (1u << 30) || !read(sum))
    return std::nullopt;
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  // The peek must meet the end of the file: a byte left over after the stated size also rejects
  // the cache.
  if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size)) || in.peek() != EOF)
    return std::nullopt;
  if (checksum(data) != sum) return std::nullopt;
  return data;
}
}  // namespace

NavigationSystem::NavigationSystem(std::filesystem::path cacheFolder)
    : cacheFolder_(std::move(cacheFolder)), source_(collectStaticGeometry) {}

// Defined here because destroying crowd_ needs the complete Crowd type, which the header only
// declares.
NavigationSystem::~NavigationSystem() = default;

void NavigationSystem::setMesh(std::unique_ptr<NavMesh> mesh) {
  mesh_ = std::move(mesh);
  // Counts as a bake, so that even a null mesh passed in stays in place instead of being baked
  // over by mesh().
  triedBake_ = true;
  // The crowd was initialised with the old mesh. Dropping it makes ensureCrowd() build a new one,
  // and the cleared indices make run() seat the agents again.
  crowd_.reset();
  for (NavAgent* a : agents_) a->crowdIndex_ = -1;
}

NavMesh* NavigationSystem::mesh(World& world) {
  if (!mesh_ && !triedBake_) bake(world);
  return mesh_.get();
}

std::optional<Vec3> NavigationSystem::nearestPoint(World& world, const Vec3& position, float radius) {
  // May bake: the first query in a level pays for it when nothing asked for the mesh before.
  auto* nav = world.system<NavigationSystem>();
  NavMesh* m = nav ? nav->mesh(world) : nullptr;
  if (!m) return std::nullopt;
  return m->nearestPoint(position, radius);
}

void NavigationSystem::bake(World& world) {
  // Set before any early return, so a level without a surface or a failed bake is not tried again
  // on every call; rebake() clears it.
  triedBake_ = true;
  NavMeshSurface* surface = world.findComponent<NavMeshSurface>();
  if (!surface) return;  // a level without navigation
  const NavMeshSettings settings = surface->settings();
  NavGeometry geo;
  if (source_) source_(world, geo, surface->layerMask);
  // Geometry is collected even when the cache is used, since the key depends on it. A changed
  // collider or setting gives another key, and readCache() then turns the old file down.
  const std::uint64_t key = geo.hash() ^ (settings.hash() * 31);

  const std::filesystem::path cache = cacheFolder_.empty() ? std::filesystem::path() : cacheFolder_ / "navmesh.cache";
  if (surface->useCache && !cache.empty()) {
    // The data is checked once more as a tile before Detour sees it.
    if (auto data = readCache(cache, key))
      if (auto m = NavMesh::fromData(*data)) {
        mesh_ = std::move(m);
        return;
      }
  }
  std::string error;
  mesh_ = NavMesh::bake(geo, settings, &error);
  if (!mesh_) {
    log::warning("Navigation mesh not baked: " + error + ".");
    return;
  }
  if (surface->useCache && !cache.empty()) {
    // Write beside and rename, so a reader never sees half a file.
    // A name of its own, so that two programs baking the same level at once
    // never write into each other's file.
    static int serial = 0;
    // With process 4711 the first file is navmesh.cache.4711.1.tmp. It lies in the cache's own
    // folder, so the rename stays within one file system.
    const std::filesystem::path tmp =
        cache.string() + "." + std::to_string(::getpid()) + "." + std::to_string(++serial) + ".tmp";
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(kCacheMagic, 8);
      out.write(reinterpret_cast<const char*>(&key), sizeof(key));
      const std::uint64_t size = mesh_->data().size();
      const std::uint64_t sum = checksum(mesh_->data());
      out.write(reinterpret_cast<const char*>(&size), sizeof(size));
      out.write(reinterpret_cast<const char*>(&sum), sizeof(sum));
      out.write(reinterpret_cast<const char*>(mesh_->data().data()), static_cast<std::streamsize>(mesh_->data().size()));
      out.close();
      std::error_code ec;
      // Tested after close(), which flushes: a write that fails late, as on a full disk, shows up
      // here. The old cache is replaced only by a complete file, and a failed attempt removes its
      // temporary one.
      if (out) std::filesystem::rename(tmp, cache, ec);
      if (!out || ec) std::filesystem::remove(tmp, ec);
    }
  }
}

void NavigationSystem::ensureCrowd(World& world) {
  if (crowd_) return;
  NavMesh* m = mesh(world);
  if (!m) return;
  crowd_ = std::make_unique<Crowd>();
  crowd_->crowd = dtAllocCrowd();
  // The crowd takes its largest agent radius once, at creation: at least 0.5, or more if an agent
  // registered by then is wider.
  float maxRadius = 0.5f;
  for (NavAgent* a : agents_) maxRadius = std::max(maxRadius, a->radius);
  crowd_->crowd->init(kMaxAgents, maxRadius, static_cast<dtNavMesh*>(m->detourMesh()));
}

void NavigationSystem::add(NavAgent& agent) {
  // Adding an agent twice has no effect; a second entry would have it updated twice per frame.
  if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) agents_.push_back(&agent);
}

void NavigationSystem::remove(NavAgent& agent) {
  // The slot is freed while the index is still known. The list holds plain pointers, so an agent
  // has to be removed before it is destroyed.
  if (crowd_ && agent.crowdIndex_ >= 0) crowd_->crowd->removeAgent(agent.crowdIndex_);
  agent.crowdIndex_ = -1;
  agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
}

void NavigationSystem::addToCrowd(NavAgent& a) {
  dtCrowd* crowd = crowd_->crowd;
  // The crowd works with points on the mesh, the transform sits baseOffset above them: with an
  // offset of 1, a transform at y = 1 is looked up at y = 0. run() adds the offset back.
  const Vec3 pos = a.transform().position() - Vec3(0, a.baseOffset, 0);
  const dtNavMeshQuery* q = crowd->getNavMeshQuery();
  dtPolyRef ref = 0;
  float nearest[3];
  q->findNearestPoly(&pos.x, kQueryExtents, crowd->getFilter(0), &ref, nearest);
  if (!ref) return;  // off the mesh: try again next frame
  dtCrowdAgentParams p{};
  p.radius = a.radius;
  p.height = a.height;
  p.maxAcceleration = a.acceleration;
  p.maxSpeed = a.speed;
  // Both ranges grow with the agent: a radius of 0.4 gives 4.8 for neighbours and walls and 12 for
  // path optimisation.
  p.collisionQueryRange = a.radius * 12.0f;
  p.pathOptimizationRange = a.radius * 30.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.separationWeight = 2.0f;
  // addAgent returns -1 when all kMaxAgents slots are taken; run() then skips the agent and tries
  // again next frame.
  a.crowdIndex_ = crowd->addAgent(nearest, &p);
  // A new slot knows no target, so a destination set earlier has to be requested again, also after
  // a teleport.
  if (a.destination_) a.destinationDirty_ = true;
}

void NavigationSystem::run(FrameStage, World& world) {
  if (agents_.empty()) return;
  ensureCrowd(world);
  if (!crowd_) return;
  dtCrowd* crowd = crowd_->crowd;
  const float dt = world.time().deltaTime;

  for (NavAgent* a : agents_) {
    // Moved by code since our last write (a teleport): seat it again.
    if (a->crowdIndex_ >= 0 && a->written_ &&
        glm::length(a->transform().position() - a->lastWritten_) > 1e-3f) {
      crowd->removeAgent(a->crowdIndex_);
      a->crowdIndex_ = -1;
    }
    if (a->crowdIndex_ < 0) addToCrowd(*a);
    if (a->crowdIndex_ < 0) continue;
    dtCrowdAgent* ag = crowd->getEditableAgent(a->crowdIndex_);
    // Starts from the agent's current parameters, so that fields not set here, such as the flags
    // and ranges, keep their values from seating.
    dtCrowdAgentParams p = ag->params;
    p.maxSpeed = a->stopped_ ? 0.0f : std::max(0.0f, a->speed);
    p.maxAcceleration = a->acceleration;
    p.radius = a->radius;
    p.height = a->height;
    crowd->updateAgentParameters(a->crowdIndex_, &p);
    if (a->stopped_ || a->speed <= 0.0f) {
      // Stopping is immediate; the path is kept for when it goes on.
      ag->vel[0] = ag->vel[1] = ag->vel[2] = 0.0f;
      ag->dvel[0] = ag->dvel[1] = ag->dvel[2] = 0.0f;
      ag->nvel[0] = ag->nvel[1] = ag->nvel[2] = 0.0f;
    }
    // Handled after seating, since addToCrowd() may have just set the flag. An unseated agent
    // never gets here and keeps its request for later.
    if (a->destinationDirty_) {
      a->destinationDirty_ = false;
      if (a->destination_) {
        dtPolyRef ref = 0;
        float target[3];
        crowd->getNavMeshQuery()->findNearestPoly(&a->destination_->x, kQueryExtents, crowd->getFilter(0), &ref, target);
        if (ref && crowd->requestMoveTarget(a->crowdIndex_, ref, target)) {
          a->pathPending_ = true;
        } else {
          a->pathPending_ = false;
          a->hasPath_ = false;
        }
      } else {
        // Without a target the crowd reports none, and updateAgent() clears the path flags after
        // the update.
        crowd->resetMoveTarget(a->crowdIndex_);
      }
    }
  }

  crowd->update(dt, nullptr);

  for (NavAgent* a : agents_) {
    if (a->crowdIndex_ < 0) continue;
    dtCrowdAgent* ag = crowd->getEditableAgent(a->crowdIndex_);
    updateAgent(*a, dt);
    const Vec3 pos(ag->npos[0], ag->npos[1] + a->baseOffset, ag->npos[2]);
    a->transform().setPosition(pos);
    // Read back from the transform instead of copied from pos, so that rounding inside the
    // transform does not look like a teleport next frame.
    a->lastWritten_ = a->transform().position();
    a->written_ = true;
  }
}

void NavigationSystem::updateAgent(NavAgent& a, float dt) {
  dtCrowdAgent* ag = crowd_->crowd->getEditableAgent(a.crowdIndex_);
  const Vec3 pos(ag->npos[0], ag->npos[1], ag->npos[2]);
  switch (ag->targetState) {
    case DT_CROWDAGENT_TARGET_REQUESTING:
    case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
    case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH: a.pathPending_ = true; break;
    case DT_CROWDAGENT_TARGET_VALID:
      a.pathPending_ = false;
      a.hasPath_ = true;
      break;
    default:
      a.pathPending_ = false;
      a.hasPath_ = false;
      break;
  }
  // While a path is pending neither branch runs, so corners_ and remainingDistance_ keep their
  // last values.
  if (a.hasPath_ && !a.pathPending_) {
    // Along the visible corners, then straight on to the path's end.
    float d = 0.0f;
    Vec3 prev = pos;
    a.corners_.clear();
    for (int i = 0; i < ag->ncorners; ++i) {
      const Vec3 c(ag->cornerVerts[i * 3], ag->cornerVerts[i * 3 + 1], ag->cornerVerts[i * 3 + 2]);
      d += glm::length(c - prev);
      prev = c;
      a.corners_.push_back(c);
    }
    const float* t = ag->corridor.getTarget();
    // From (0,0,0) with a corner at (3,0,0) and the target at (3,0,4), the distance is 3 + 4 = 7.
    // If the last corner already is the target, this leg adds 0.
    d += glm::length(Vec3(t[0], t[1], t[2]) - prev);
    a.corners_.emplace_back(t[0], t[1], t[2]);
    a.remainingDistance_ = d;
    if (a.stoppingDistance > 0.0f && d <= a.stoppingDistance && a.autoBraking) {
      ag->vel[0] = ag->vel[1] = ag->vel[2] = 0.0f;
      ag->dvel[0] = ag->dvel[1] = ag->dvel[2] = 0.0f;
    }
  } else if (!a.pathPending_) {
    // A destination without a path counts as infinitely far, so that it cannot be taken for
    // arrival; no destination gives 0.
    a.remainingDistance_ = a.destination_ ? std::numeric_limits<float>::infinity() : 0.0f;
  }
  a.velocity_ = Vec3(ag->vel[0], ag->vel[1], ag->vel[2]);
  if (a.updateRotation) {
    const Vec3 flat(a.velocity_.x, 0.0f, a.velocity_.z);
    // Height is ignored so the agent stays upright on slopes, and below this speed the direction
    // is too unsteady to turn towards.
    if (glm::length(flat) > 0.05f) {
      const Quat want = math::lookRotation(flat);
      a.transform().setRotation(math::rotateTowards(a.transform().rotation(), want, a.angularSpeed * dt));
    }
  }
}

HUSH_INSTALL_SYSTEMS(installNavigation, 250) {
  // The level path doubles as the cache folder; if it is empty, bake() neither reads nor writes a
  // cache.
  std::filesystem::path folder = config.levelPath;
  world.addSystem<NavigationSystem>(folder);
}

}  // namespace hush
