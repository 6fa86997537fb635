#pragma once
// Reads a level folder's sounds, images and videos on a few worker threads
// while the level loader builds the scene on its own, so that their files'
// headers and pixels are ready, or nearly, when the loader asks for them.
// Only a head start: what failed here is loaded again by the loader, which
// reports it as it always has.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <typeindex>
#include <utility>
#include <vector>

namespace hush {

class AssetPrefetch {
 public:
  // Starts on the files under folder whose extension an asset type took
  // (AssetLoaders::prefetch). Paths are compared as given, so pass the
  // folder the loader resolves asset paths against.
  explicit AssetPrefetch(const std::filesystem::path& folder);
  ~AssetPrefetch();  // waits for the files started
  AssetPrefetch(const AssetPrefetch&) = delete;
  AssetPrefetch& operator=(const AssetPrefetch&) = delete;

  // The asset read from file as type, waiting for it if it is being read;
  // null when it was not prefetched or failed (then reading ahead stops).
  std::shared_ptr<void> take(std::type_index type, const std::filesystem::path& file);

 private:
  struct Slot;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::map<std::pair<std::type_index, std::string>, Slot*> byKey_;
  std::vector<std::jthread> workers_;
};

}  // namespace hush
