/*
 * Drives the local advert service through a headless world and checks what it reports, and when. A
 * rig installs the service as a run would, and its listener turns events into lines of text that
 * the tests compare. Calls such as configure, prepareRewarded and show are made between frames,
 * and their results are looked for after a further world step. The order matters: configure comes
 * first, then prepareRewarded, then a frame for the advert to load, then show. The last test
 * leaves the world aside and checks how the command line picks the mode.
 */
#include "engine/media/LocalAdvertService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/CommandLine.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"

using namespace hush;
using namespace hush::media;

namespace {

// The world advances in steps of this length, so times given in seconds are turned into whole
// frames.
constexpr float kFrame = 1.0f / 60.0f;

// A headless world with the installed service and a listener that writes
// down every event as one line.
struct AdvertRig {
  World world;
  LocalAdvertService* service = nullptr;
  std::shared_ptr<AdvertListener> listener = std::make_shared<AdvertListener>();
  std::vector<std::string> events;

  // The mode has to be in the config before installSystems runs, since the service is fetched from
  // the world already set up.
  explicit AdvertRig(AdsMode mode = AdsMode::Ready) {
    EngineConfig config;
    config.mode = RunMode::Headless;
    config.ads = mode;
    installSystems(world, config);
    service = world.system<LocalAdvertService>();
    // The callbacks capture this rig's address, so a rig must stay where it was built and not be
    // copied or moved while the service can still call them.
    listener->onRewardedLoaded = [this](AdvertService&, const std::string& p) { events.push_back("loaded " + p); };
    listener->onRewardedClosed = [this](AdvertService&, const AdvertReward& r) {
      events.push_back("closed " + r.placementId + (r.earned ? " earned" : " not earned"));
    };
    listener->onError = [this](AdvertService&, const AdvertError& e) {
      events.push_back("error " + e.placementId + ": " + e.reason);
    };
    service->setListener(listener);
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) world.step(kFrame);
  }
  // The cast drops the fraction and the 1 makes up for it, so the time stepped is not less than s.
  // For s = 1.0 the float frame is slightly over 1/60, the quotient falls just under 60, and 59 +
  // 1 = 60 frames run.
  void stepSeconds(double s) { step(static_cast<int>(s / kFrame) + 1); }
};

}  // namespace

TEST(AdvertService, IsTheWorldsInstalledServiceInTheModeOfTheRun) {
  // A mode other than the rig's default, so the check fails if the setting is lost on its way from
  // config to service.
  AdvertRig rig(AdsMode::ClosedEarly);
  ASSERT_NE(rig.service, nullptr);
  EXPECT_EQ(advertService(rig.world), rig.service);
  EXPECT_EQ(rig.service->mode(), AdsMode::ClosedEarly);
}

TEST(AdvertService, EventsArriveInTheNextFrameNeverInsideTheCall) {
  AdvertRig rig;
  rig.step();
  rig.service->configure("app");
  rig.service->prepareRewarded("place");
  EXPECT_TRUE(rig.events.empty());
  EXPECT_FALSE(rig.service->isLoaded("place"));
  rig.step();
  EXPECT_EQ(rig.events, std::vector<std::string>{"loaded place"});
  EXPECT_TRUE(rig.service->isLoaded("place"));
  EXPECT_FALSE(rig.service->isLoaded("other"));

  rig.service->show("place");
  EXPECT_FALSE(rig.service->isLoaded("place")) << "a shown advert is used up";
  rig.stepSeconds(LocalAdvertService::kDefaultDuration);
  // Without a panel in the level the advert ends by itself, played through;
  // its end is reported a frame later, and the next advert loads by itself.
  EXPECT_FALSE(rig.service->showing());
  EXPECT_EQ(rig.events.size(), 1u) << "the end is not reported in the frame it happened";
  rig.step();
  // Both new lines come in one frame, and the close is reported before the reload.
  const std::vector<std::string> expected{"loaded place", "closed place earned", "loaded place"};
  EXPECT_EQ(rig.events, expected);
}

TEST(AdvertService, RefusalsAreReportedAsErrorsAFrameLater) {
  struct Case {
    const char* what;
    std::function<void(LocalAdvertService&)> act;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"prepare before configure", [](auto& s) { s.prepareRewarded("p"); }, "error p: the service is not configured"},
      {"show before configure", [](auto& s) { s.show("p"); }, "error p: the service is not configured"},
      {"prepare without a placement",
       [](auto& s) {
         // With configure done, the empty placement is the one thing left to refuse; without it
         // the case would give the "not configured" error instead.
         s.configure("app");
         s.prepareRewarded("");
       },
       "error : no placement was named"},
      {"show with nothing loaded",
       [](auto& s) {
         s.configure("app");
         s.show("p");
       },
       "error p: no advert is loaded"},
  };
  for (const Case& c : cases) {
    // Configuring lasts for the life of a service, so a shared rig would spoil the cases that need
    // it unconfigured.
    AdvertRig rig;
    c.act(*rig.service);
    EXPECT_TRUE(rig.events.empty()) << c.what;
    rig.step();
    EXPECT_EQ(rig.events, std::vector<std::string>{c.expected}) << c.what;
  }
}

TEST(AdvertService, ASecondShowWhileOnePlaysIsRefusedAndTheFirstGoesOn) {
  AdvertRig rig;
  rig.service->configure("app");
  rig.service->prepareRewarded("a");
  rig.service->prepareRewarded("b");
  rig.step();
  // Both placements are loaded by now, so the second show can fail for no reason but the advert
  // already playing.
  rig.service->show("a");
  rig.service->show("b");
  rig.step();
  EXPECT_TRUE(rig.service->showing());
  EXPECT_EQ(rig.events.back(), "error b: an advert is already showing");
  EXPECT_TRUE(rig.service->isLoaded("b")) << "the refused advert stays ready";
}

TEST(AdvertService, AnAdvertClosedBeforeTheEndEarnsNothing) {
  AdvertRig rig;
  rig.service->configure("app");
  rig.service->prepareRewarded("p");
  rig.step();
  rig.service->show("p");
  rig.stepSeconds(1.0);
  rig.service->close();
  rig.step();
  // Entry 0 is "loaded p" from the preparation. The close is read by index, not from the back,
  // because the next advert may report its own load after it.
  EXPECT_EQ(rig.events[1], "closed p not earned");
}

TEST(AdvertService, ModesOfTheRun) {
  {
    AdvertRig rig(AdsMode::None);
    rig.service->configure("app");
    rig.service->prepareRewarded("p");
    // Three frames, where the other modes answer after one, so a late event would show up too.
    rig.step(3);
    EXPECT_TRUE(rig.events.empty()) << "no advert to show, and nothing wrong";
    EXPECT_FALSE(rig.service->isLoaded("p"));
  }
  {
    AdvertRig rig(AdsMode::Error);
    rig.service->configure("app");
    rig.service->prepareRewarded("p");
    rig.step();
    EXPECT_EQ(rig.events, std::vector<std::string>{"error p: the advertising service cannot be reached"});
  }
  {
    AdvertRig rig(AdsMode::ClosedEarly);
    rig.service->configure("app");
    rig.service->prepareRewarded("p");
    rig.step();
    rig.service->show("p");
    // Nothing calls close() here: the mode itself ends the advert at this time, and the result is
    // the same as a close by hand.
    rig.stepSeconds(LocalAdvertService::kEarlyCloseSeconds);
    EXPECT_FALSE(rig.service->showing());
    rig.step();
    EXPECT_EQ(rig.events[1], "closed p not earned");
  }
}

TEST(AdvertService, TheFirstApplicationIdentifierStays) {
  AdvertRig rig;
  // An empty identifier does not count as the first, so "first" can still be set after it;
  // "second" then comes too late.
  rig.service->configure("");
  EXPECT_EQ(rig.service->applicationId(), "");
  rig.service->configure("first");
  rig.service->configure("second");
  EXPECT_EQ(rig.service->applicationId(), "first");
}

TEST(AdvertService, TheAdsOptionChoosesTheMode) {
  const std::pair<const char*, AdsMode> modes[] = {{"ready", AdsMode::Ready},
                                                   {"none", AdsMode::None},
                                                   {"error", AdsMode::Error},
                                                   {"closed-early", AdsMode::ClosedEarly}};
  for (const auto& [word, mode] : modes) {
    const auto cl = app::CommandLine::parse({"--headless", "--ads", word});
    EXPECT_EQ(cl.error, "") << word;
    EXPECT_EQ(cl.config.ads, mode) << word;
  }
  EXPECT_EQ(app::CommandLine::parse({}).config.ads, AdsMode::Ready);
  // An unknown word gives an error that lists the accepted ones and quotes the one it got.
  EXPECT_EQ(app::CommandLine::parse({"--ads", "sometimes"}).error,
            "--ads expects one of ready, none, error, closed-early, got 'sometimes'");
}
