#pragma once
// The advertising service of desktop and test runs: it serves adverts of its
// own, played on the level's AdvertPanel, and behaves as the run's --ads
// option says. A new advert loads by itself after one has been shown.

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "engine/core/EngineConfig.h"
#include "engine/core/WorldSystem.h"
#include "engine/media/AdvertPanel.h"
#include "engine/media/AdvertService.h"

namespace hush::media {

class LocalAdvertService : public WorldSystem, public AdvertService {
 public:
  // Seconds after which an advert closes itself in ClosedEarly mode.
  static constexpr double kEarlyCloseSeconds = 1.0;
  // How long an advert plays when the level has no AdvertPanel.
  static constexpr float kDefaultDuration = 5.0f;

  LocalAdvertService(World& world, AdsMode mode) : world_(world), mode_(mode) {}

  void configure(const std::string& applicationId) override;
  void prepareRewarded(const std::string& placementId) override;
  void setListener(std::weak_ptr<AdvertListener> listener) override { listener_ = std::move(listener); }
  bool isLoaded(const std::string& placementId) const override;
  void show(const std::string& placementId) override;

  // The viewer closes the advert that is playing (the panel's close button).
  void close();
  bool showing() const { return showing_.has_value(); }
  const std::string& applicationId() const { return applicationId_; }
  AdsMode mode() const { return mode_; }
  void setMode(AdsMode mode) { mode_ = mode; }

  bool runsIn(FrameStage stage) const override { return stage == FrameStage::Input; }
  void run(FrameStage stage, World& world) override;

 private:
  struct Showing {
    std::string placementId;
    double startTime = 0.0;
    float duration = kDefaultDuration;
    Ref<AdvertPanel> panel;
    int closeHandler = 0;
  };
  // Runs the action in a later frame than this one.
  void later(std::function<void()> action);
  void deliver(const std::function<void(AdvertListener&)>& event);
  void fail(const std::string& placementId, const std::string& reason);
  void finish(bool earned);
  void showPanel(Showing& s);
  void updateAdvert();

  World& world_;
  AdsMode mode_;
  std::string applicationId_;
  std::weak_ptr<AdvertListener> listener_;
  std::set<std::string> loaded_;
  std::optional<Showing> showing_;
  struct Pending {
    std::uint64_t frame;
    std::function<void()> action;
  };
  std::vector<Pending> pending_;
};

}  // namespace hush::media
