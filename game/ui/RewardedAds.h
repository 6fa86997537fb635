#pragma once
// Lets the player earn two lives by watching a rewarded advert: prepares one
// advert before the first frame, shows the watch-an-advert button once the
// service reports it ready, and plays it when the button is pressed.

#include <memory>
#include <string>

#include "engine/media/AdvertService.h"
#include "engine/ui/Button.h"
#include "game/core/PersistentSingleton.h"

// The identifiers the advertising service issued for this game: one pair
// for the released game, one for testing. Kept here, in one place, as the
// defaults of RewardedAds' fields; the level data may override them.
struct RewardedAdsIdentifiers {
  const char* application;
  const char* placement;
};
inline constexpr RewardedAdsIdentifiers kProductionAdverts{"4f1c9a2e-7b3d-4e8a-9c51-2d6f0b8e3a17",
                                                           "b82e5d40-1a9c-4f37-8e2b-6c0d9f4a7e15"};
inline constexpr RewardedAdsIdentifiers kTestAdverts{"0d7e3b91-5c28-4a6f-b1e4-9f82c6a05d33",
                                                     "e6a94f12-3d7b-4c05-a8e9-1b5f7c2d0e48"};

class RewardedAds : public PersistentSingleton<RewardedAds> {
 public:
  hush::Ref<hush::ui::Button> watchAds;
  bool TestAdd = false;
  std::string APPID = kProductionAdverts.application;
  std::string ADID = kProductionAdverts.placement;
  std::string TAPPID = kTestAdverts.application;
  std::string TADID = kTestAdverts.placement;
  std::shared_ptr<hush::media::AdvertListener> listener;

  void OnRewardedLoaded(hush::media::AdvertService& sender, const std::string& placementId);
  void OnRewardedClosed(hush::media::AdvertService& sender, const hush::media::AdvertReward& reward);
  void OnError(hush::media::AdvertService& sender, const hush::media::AdvertError& error);

  // The pair in use, as TestAdd chooses.
  const std::string& applicationId() const { return TestAdd ? TAPPID : APPID; }
  const std::string& placementId() const { return TestAdd ? TADID : ADID; }

 protected:
  void onFirstFrame() override;

 private:
  void setButtonShown(bool shown);
};
