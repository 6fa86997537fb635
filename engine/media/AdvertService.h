#pragma once
// The rewarded-video advertising service as the game sees it: configured once
// with the application's identifier, it prepares an advert for a placement,
// says whether one is ready and shows it full-screen. Its answers reach the
// listener on the main thread in a later frame than the call that caused
// them, never inside that call.

#include <functional>
#include <memory>
#include <string>

namespace hush {
class World;
}

namespace hush::media {

// How a rewarded advert ended.
struct AdvertReward {
  std::string placementId;
  bool earned = false;  // played to the end
};

struct AdvertError {
  std::string placementId;
  std::string reason;
};

class AdvertService;

// Receives the service's events. The service keeps only a weak reference,
// so a listener that has gone away is simply not called.
struct AdvertListener {
  std::function<void(AdvertService& sender, const std::string& placementId)> onRewardedLoaded;
  std::function<void(AdvertService& sender, const AdvertReward& reward)> onRewardedClosed;
  std::function<void(AdvertService& sender, const AdvertError& error)> onError;
};

class AdvertService {
 public:
  virtual ~AdvertService() = default;
  virtual void configure(const std::string& applicationId) = 0;
  // Starts loading a rewarded advert; a loaded or an error event follows.
  virtual void prepareRewarded(const std::string& placementId) = 0;
  virtual void setListener(std::weak_ptr<AdvertListener> listener) = 0;
  virtual bool isLoaded(const std::string& placementId) const = 0;
  // Plays the loaded advert; a closed or an error event follows.
  virtual void show(const std::string& placementId) = 0;
};

// The world's advertising service, or null when none is installed.
AdvertService* advertService(World& world);

}  // namespace hush::media
