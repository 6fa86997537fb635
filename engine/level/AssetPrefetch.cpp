#include "engine/level/AssetPrefetch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "engine/level/AssetLoaders.h"

namespace fs = std::filesystem;

namespace hush {

struct AssetPrefetch::Slot {
  std::type_index type;
  fs::path file;
  std::mutex mutex;
  std::condition_variable ready;
  bool done = false;
  std::shared_ptr<void> asset;
};

namespace {
// A folder far larger is not a level's own: it is not read ahead past these.
constexpr std::size_t kMaxFiles = 4096;
constexpr std::size_t kMaxEntries = 20000;
constexpr unsigned kMaxWorkers = 3;
}  // namespace

AssetPrefetch::AssetPrefetch(const fs::path& folder) {
  std::error_code ec;
  std::size_t entries = 0;
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end && slots_.size() < kMaxFiles && ++entries <= kMaxEntries; it.increment(ec)) {
    // Links are left to the loader, which checks where they lead.
    if (it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
    const std::type_index* type = AssetLoaders::prefetchType(it->path().extension().string());
    if (!type) continue;
    slots_.push_back(std::unique_ptr<Slot>(new Slot{*type, it->path(), {}, {}, false, nullptr}));
    byKey_.emplace(std::make_pair(*type, it->path().string()), slots_.back().get());
  }
  if (slots_.empty()) return;
  auto next = std::make_shared<std::atomic<std::size_t>>(0);
  const unsigned count =
      std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, kMaxWorkers + 1) - 1;  // the loader keeps one
  for (unsigned w = 0; w < std::max(1u, count); ++w)
    workers_.emplace_back([this, next](std::stop_token stop) {
      // Once the loader is done, files not yet started are not wanted.
      for (std::size_t i; !stop.stop_requested() && (i = (*next)++) < slots_.size();) {
        Slot& s = *slots_[i];
        std::shared_ptr<void> asset;
        if (const AssetLoaders::Loader* load = AssetLoaders::find(s.type)) try {
            asset = (*load)(s.file);
          } catch (...) {
            // Left to the loader, which says why.
          }
        std::lock_guard lock(s.mutex);
        s.asset = std::move(asset);
        s.done = true;
        s.ready.notify_all();
      }
    });
}

AssetPrefetch::~AssetPrefetch() = default;  // the workers join first (declared last)

std::shared_ptr<void> AssetPrefetch::take(std::type_index type, const fs::path& file) {
  auto it = byKey_.find(std::make_pair(type, file.string()));
  if (it == byKey_.end()) return nullptr;
  Slot& s = *it->second;
  std::unique_lock lock(s.mutex);
  // Once stopped, the workers have finished what they started and start nothing more.
  if (workers_.empty() && !s.done) return nullptr;
  s.ready.wait(lock, [&] { return s.done; });
  std::shared_ptr<void> asset = s.asset;
  lock.unlock();
  // The loader reads a failed file again to say why; the libraries' last
  // error is the process's, so nothing else reads meanwhile.
  if (!asset) workers_.clear();
  return asset;
}

}  // namespace hush
