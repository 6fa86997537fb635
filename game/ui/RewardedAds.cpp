/*
 * Connects the advertising service to one button and to the player's health. Before the first
 * frame it configures the service, requests an advert and installs the listener; after that,
 * events drive everything. A loaded advert shows the button, a press hides it and plays the
 * advert, and a close with an earned reward adds health.
 */
#include "game/ui/RewardedAds.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/core/GameManager.h"

using namespace hush;
using namespace hush::media;

void RewardedAds::onFirstFrame() {
  AdvertService* service = advertService(world());
  if (!service) {
    log::error("RewardedAds: no advertising service is installed; no advert will be offered.");
    return;
  }
  service->configure(applicationId());
  service->prepareRewarded(placementId());
  listener = std::make_shared<AdvertListener>();
  // The handlers reach this component through a reference that reads empty
  // once it is destroyed, so a late event finds nothing to change.
  Ref<RewardedAds> self(this);
  listener->onError = [self](AdvertService& s, const AdvertError& e) {
    if (self) self->OnError(s, e);
  };
  listener->onRewardedLoaded = [self](AdvertService& s, const std::string& p) {
    if (self) self->OnRewardedLoaded(s, p);
  };
  listener->onRewardedClosed = [self](AdvertService& s, const AdvertReward& r) {
    if (self) self->OnRewardedClosed(s, r);
  };
  service->setListener(listener);
  // Checked after the listener is installed, so service events are still handled without a button;
  // setButtonShown then does nothing.
  if (!watchAds) {
    log::warning("RewardedAds: no watch-an-advert button is assigned.");
    return;
  }
  watchAds->addHandler([self] {
    if (!self) return;
    // Hidden at the press, so a second press cannot ask for the same advert; OnRewardedLoaded is
    // what shows the button again.
    self->setButtonShown(false);
    if (AdvertService* s = advertService(self->world())) s->show(self->placementId());
  });
}

void RewardedAds::OnRewardedLoaded(AdvertService& sender, const std::string&) {
  // Asks about the placement in use instead of relying on the event's own, so news of another
  // placement does not by itself offer an advert.
  if (sender.isLoaded(placementId())) setButtonShown(true);
}

void RewardedAds::OnRewardedClosed(AdvertService&, const AdvertReward& reward) {
  // An advert closed without earning its reward changes nothing.
  if (!reward.earned) return;
  // A level without a game manager would otherwise crash here.
  if (GameManager* gm = GameManager::instance.get())
    gm->UpdateHealth(2);
  else
    log::error("RewardedAds: no GameManager is registered; the reward was lost.");
}

void RewardedAds::OnError(AdvertService&, const AdvertError& error) {
  log::info("placement: " + error.placementId + " error: " + error.reason);
}

void RewardedAds::setButtonShown(bool shown) {
  if (watchAds) watchAds->object().setActive(shown);
}

HUSH_REGISTER_TYPES(registerRewardedAds) {
  auto b = registry.component<RewardedAds>("RewardedAds");
  registerSingletonFields(b);
  b.field("watchAds", &RewardedAds::watchAds)
      .field("TestAdd", &RewardedAds::TestAdd)
      .field("APPID", &RewardedAds::APPID)
      .field("ADID", &RewardedAds::ADID)
      .field("TAPPID", &RewardedAds::TAPPID)
      .field("TADID", &RewardedAds::TADID);
}
