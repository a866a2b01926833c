// Where the web view's frames may go.
#include <gtest/gtest.h>

#include "shell/navigation.hpp"

namespace ardel::shell {
namespace {

struct NavigationCase {
  const char* uri;
  bool requested;  // may leave at all
  bool main;       // may show in the main frame
  bool sub;        // may show in a subframe
};

TEST(NavigationPolicy, TheMainFrameStaysOnThePageAndSubframesShowOnlyAssets) {
  const std::vector<std::string> origins{"ardel://localhost"};
  const NavigationCase cases[] = {
      {"ardel://localhost/index.html", true, true, false},
      {"ARDEL://LOCALHOST/course/3", true, true, false},
      {"asset://localhost/%2Fhome%2Fme%2Fa.pdf", true, false, true},
      {"webkit-pdfjs-viewer://pdfjs/web/viewer.html?file=", true, false, true},
      {"about:blank", false, false, false},
      {"about:srcdoc", false, false, false},
      {"https://example.com/", false, false, false},
      {"http://localhost:1420/", false, false, false},
      {"file:///etc/passwd", false, false, false},
      {"data:text/html,<script>alert(1)</script>", false, false, false},
      {"javascript:alert(1)", false, false, false},
      {"asset://evil/%2Fetc%2Fpasswd", false, false, false},
      {"ardel://localhost.evil/", false, false, false},
      {"", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(navigation_allowed(c.uri, origins), c.requested) << c.uri;
    EXPECT_EQ(frame_may_show(c.uri, FrameKind::Main, origins), c.main) << c.uri;
    EXPECT_EQ(frame_may_show(c.uri, FrameKind::Sub, origins), c.sub) << c.uri;
  }
}

TEST(NavigationPolicy, TheDevelopmentServerIsThePageOnlyWhenItIsAPageOrigin) {
  const std::vector<std::string> development{"ardel://localhost", "http://localhost:1420"};
  EXPECT_TRUE(frame_may_show("http://localhost:1420/", FrameKind::Main, development));
  EXPECT_TRUE(navigation_allowed("http://localhost:1420/src/main.tsx", development));
  EXPECT_FALSE(frame_may_show("http://localhost:1420/", FrameKind::Sub, development));
  EXPECT_FALSE(navigation_allowed("http://localhost:1421/", development));
}

}  // namespace
}  // namespace ardel::shell
