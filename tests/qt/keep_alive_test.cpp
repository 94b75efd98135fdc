// The keep-alive of an idle session against the in-process sandbox, with a short period: a
// signed-in session shows nothing, a lapsed one says so in status part 0.
#include <QSignalSpy>

#include "auth/session_check.h"
#include "qt/keep_alive.h"
#include "text/charset.h"
#include "window_fixture.h"

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(WindowTest, KeepAliveAsksThePublisherSiteAndShowsALapsedSession) {
  const struct {
    const char* name;
    bool lapsed;
    auth::SessionCheck check;
    const char* statusText;
  } cases[] = {
      {"signed in", false, auth::SessionCheck::kSignedIn, "程序初始化完成"},
      {"lapsed", true, auth::SessionCheck::kSignedOut, "登录已失效，请重新登录"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenWindow(/*withSandbox=*/true);
    // A session the sandbox no longer knows.
    if (c.lapsed) state_->sessionCookies = "cookie2=0123456789abcdef; _tb_token_=0123";
    const std::string cookies = state_->sessionCookies;
    qt::KeepAlive& keepAlive = window_->SessionKeepAlive();
    QSignalSpy answered(&keepAlive, &qt::KeepAlive::answered);
    keepAlive.SetPeriod(20ms);
    ASSERT_TRUE(answered.wait(kWaitMs));
    EXPECT_EQ(answered.first().first().toInt(), static_cast<int>(c.check));
    EXPECT_EQ(form_->状态条1.PartText(state::kStatusTask), text::T(c.statusText));
    EXPECT_TRUE(QTest::qWaitFor([&] { return StatusPart(0) == Q(c.statusText); }, kWaitMs));
    EXPECT_EQ(state_->sessionCookies, cookies);
    TearDown();
    sandbox_.reset();
  }
}

}  // namespace
}  // namespace corvane::testing
