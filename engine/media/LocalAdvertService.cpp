/*
 * Serves rewarded adverts from inside the program: a placement is prepared, shown once on the
 * level's panel or unseen, closed, and prepared again. Results do not reach the listener during
 * the call that caused them; they are queued with the frame number and sent by run in a later
 * frame. The same run then moves the playing advert on by game time. configure has to succeed
 * first, because prepareRewarded and show refuse to work without an application identifier.
 */
#include "engine/media/LocalAdvertService.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"

namespace hush::media {

AdvertService* advertService(World& world) { return world.system<LocalAdvertService>(); }

void LocalAdvertService::configure(const std::string& applicationId) {
  if (applicationId.empty()) {
    log::warning("Adverts: an empty application identifier was refused.");
    return;
  }
  if (!applicationId_.empty()) {
    if (applicationId != applicationId_)
      log::warning("Adverts: already configured for '" + applicationId_ + "'; '" + applicationId + "' was ignored.");
    return;
  }
  applicationId_ = applicationId;
  log::info("Adverts: configured for application " + applicationId_);
}

void LocalAdvertService::prepareRewarded(const std::string& placementId) {
  if (applicationId_.empty()) return fail(placementId, "the service is not configured");
  if (placementId.empty()) return fail(placementId, "no placement was named");
  switch (mode_) {
    case AdsMode::Error:
      return fail(placementId, "the advertising service cannot be reached");
    case AdsMode::None:
      // The listener is not called in this case, so a caller must not wait for an answer.
      log::info("Adverts: no advert is available for " + placementId);
      return;
    case AdsMode::Ready:
    case AdsMode::ClosedEarly:
      break;
  }
  // The mode was tested when the request was made, so a later setMode does not stop a load already
  // queued. The placement is marked loaded before the listener hears of it, which lets the
  // listener call show straight away.
  later([this, placementId] {
    loaded_.insert(placementId);
    deliver([&](AdvertListener& l) {
      if (l.onRewardedLoaded) l.onRewardedLoaded(*this, placementId);
    });
  });
}

bool LocalAdvertService::isLoaded(const std::string& placementId) const {
  return !applicationId_.empty() && loaded_.count(placementId) > 0;
}

void LocalAdvertService::show(const std::string& placementId) {
  if (applicationId_.empty()) return fail(placementId, "the service is not configured");
  if (showing_) return fail(placementId, "an advert is already showing");
  if (!isLoaded(placementId)) return fail(placementId, "no advert is loaded");
  loaded_.erase(placementId);
  showing_ = Showing{placementId, world_.time().time, kDefaultDuration, {}, 0};
  showPanel(*showing_);
  log::info("Adverts: showing an advert for " + placementId);
}

void LocalAdvertService::showPanel(Showing& s) {
  AdvertPanel* panel = world_.findComponent<AdvertPanel>(true);
  if (!panel) {
    log::warning("Adverts: the level has no AdvertPanel; the advert plays unseen and closes by itself.");
    return;
  }
  s.panel = panel;
  s.duration = panel->duration;
  // The handler's number is kept so that finish can remove it; otherwise each showing would leave
  // one more close call on the button.
  if (ui::Button* b = panel->closeButton.get()) s.closeHandler = b->addHandler([this] { close(); });
  panel->object().setActive(true);
}

// With a duration of 5, a press after 3.2 seconds closes the advert unearned, and one at 5 or
// later earns the reward.
void LocalAdvertService::close() {
  if (!showing_) return;
  finish(world_.time().time - showing_->startTime >= showing_->duration);
}

// Needs an advert in showing_, which it reads unchecked. The record is moved out and showing_
// cleared first, so the service is free again before anything else happens. The closed report is
// queued ahead of the next load, and run keeps that order for the listener.
void LocalAdvertService::finish(bool earned) {
  Showing s = std::move(*showing_);
  showing_.reset();
  if (AdvertPanel* panel = s.panel.get()) {
    if (ui::Button* b = panel->closeButton.get(); b && s.closeHandler) b->removeHandler(s.closeHandler);
    panel->object().setActive(false);
  }
  log::info(std::string("Adverts: the advert for ") + s.placementId + " closed " +
            (earned ? "after playing to the end" : "before the end"));
  later([this, reward = AdvertReward{s.placementId, earned}] {
    deliver([&](AdvertListener& l) {
      if (l.onRewardedClosed) l.onRewardedClosed(*this, reward);
    });
  });
  // The next advert loads by itself, as a real service's does.
  prepareRewarded(s.placementId);
}

void LocalAdvertService::fail(const std::string& placementId, const std::string& reason) {
  later([this, error = AdvertError{placementId, reason}] {
    deliver([&](AdvertListener& l) {
      if (l.onError) l.onError(*this, error);
    });
  });
}

void LocalAdvertService::later(std::function<void()> action) {
  pending_.push_back({world_.time().frame, std::move(action)});
}

void LocalAdvertService::deliver(const std::function<void(AdvertListener&)>& event) {
  if (auto listener = listener_.lock()) event(*listener);
}

void LocalAdvertService::run(FrameStage, World& world) {
  // Only what was asked for in an earlier frame; an action may queue more.
  const std::uint64_t frame = world.time().frame;
  // Due actions are moved out before the first one runs, because an action may call later and so
  // change pending_ during the walk. A request made in frame 7 runs in frame 8 at the earliest.
  std::vector<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->frame < frame) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (Pending& p : due) p.action();
  updateAdvert();
}

void LocalAdvertService::updateAdvert() {
  if (!showing_) return;
  const double elapsed = world_.time().time - showing_->startTime;
  AdvertPanel* panel = showing_->panel.get();
  if (panel && panel->countdown) {
    // Rounded up, so 2.7 seconds left shows 3 and 0 appears only at the end. The tiny subtraction
    // keeps an error such as 3.0000000001 from showing 4.
    const double left = std::max(0.0, std::ceil(showing_->duration - elapsed - 1e-9));
    panel->countdown->setText(std::to_string(static_cast<int>(left)));
  }
  if (mode_ == AdsMode::ClosedEarly && elapsed >= kEarlyCloseSeconds && elapsed < showing_->duration)
    return finish(false);
  // Without a panel there is no close button: the advert ends by itself.
  if (!panel && elapsed >= showing_->duration) finish(true);
}

HUSH_INSTALL_SYSTEMS(installAdverts, 700) { world.addSystem<LocalAdvertService>(world, config.ads); }

}  // namespace hush::media
