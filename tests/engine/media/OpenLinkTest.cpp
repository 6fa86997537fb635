/*
 * Runs a table of addresses through openLink in a bare World and checks the returned verdict and
 * the log entry of each call.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/media/OpenLink.h"

using namespace hush;

namespace {

TEST(OpenLinkTest, WithoutAWindowTheAddressIsLoggedAndOnlyWebAndStoreLinksPass) {
  const struct {
    const char* address;
    bool accepted;
  } cases[] = {
      {"market://details?id=com.example.hush", true},
      {"https://play.google.com/store/apps/details?id=com.example.hush", true},
      {"http://example.com/", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--flag", false},
      {"--help", false},
      {"", false},
  };
  World world;
  for (const auto& c : cases) {
    // A fresh capture per address keeps the count below to one call's entries.
    LogCapture log;
    EXPECT_EQ(media::openLink(world, c.address), c.accepted) << c.address;
    // This must be an ASSERT: with nothing logged, entries()[0] below would read past the end.
    ASSERT_EQ(log.entries().size(), 1u) << c.address;
    if (c.accepted)
      EXPECT_EQ(log.entries()[0], (LogEntry{LogLevel::Info, std::string("OpenLink: ") + c.address}));
    else {
      EXPECT_EQ(log.entries()[0].level, LogLevel::Warning) << c.address;
      // Matters for the address containing a newline, which must not break the warning into two
      // lines.
      EXPECT_EQ(log.entries()[0].text.find('\n'), std::string::npos);
    }
  }
}

}  // namespace
