// The keep-alive of an idle session: against the in-process sandbox with a short period (a
// signed-in session shows nothing, a lapsed one says so in status part 0), and against a server
// of the test's own (the session's cookies sent, renewed ones kept, but never over a session
// that changed meanwhile, and no call while a run goes).
#include <QSignalSpy>

#include "support/gate.h"
#include "support/raw_answer_server.h"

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

class KeepAliveServerTest : public ::testing::Test {
 protected:
  KeepAliveServerTest() {
    state::Configuration configuration;
    configuration.publisherHost = "pub.test.localhost:" + std::to_string(server_.port());
    state_ = std::make_unique<state::SharedState>(configuration);
    state_->sessionCookies = "cookie2=a; t=old";
    keepAlive_ = std::make_unique<qt::KeepAlive>(*state_, form_);
  }

  // The server holds each answer until the test lets it go.
  Gate answerGate_;
  RawAnswerServer server_{[this](const std::string&) {
    answerGate_.Wait(std::chrono::milliseconds(kWaitMs));
    return RawHttpAnswer(200, {"Set-Cookie: t=new; Path=/"},
                         R"({"data":{"memberid":123456789,"mmNick":"张三"},"ok":true})");
  }};
  state::MainForm form_;
  std::unique_ptr<state::SharedState> state_;
  std::unique_ptr<qt::KeepAlive> keepAlive_;
};

TEST_F(KeepAliveServerTest, SendsTheSessionAndKeepsTheCookiesItRenews) {
  QSignalSpy answered(keepAlive_.get(), &qt::KeepAlive::answered);
  answerGate_.Open();
  ASSERT_TRUE(keepAlive_->Ping());
  ASSERT_TRUE(answered.wait(kWaitMs));
  EXPECT_EQ(answered.first().first().toInt(), static_cast<int>(auth::SessionCheck::kSignedIn));
  const std::vector<std::string> heads = server_.Heads();
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_TRUE(heads[0].starts_with("GET /common/getUnionPubContextInfo.json HTTP/1.1\r\n"))
      << heads[0];
  EXPECT_NE(heads[0].find("Cookie: cookie2=a; t=old\r\n"), std::string::npos) << heads[0];
  EXPECT_EQ(state_->sessionCookies, "t=new; cookie2=a");
}

// The UI thread's session is the program's: a session signed in anew while the call was out
// is not overwritten by the older one the call renewed.
TEST_F(KeepAliveServerTest, ASessionChangedMeanwhileIsKept) {
  QSignalSpy answered(keepAlive_.get(), &qt::KeepAlive::answered);
  ASSERT_TRUE(keepAlive_->Ping());
  EXPECT_FALSE(keepAlive_->Ping());  // one call at a time
  ASSERT_TRUE(QTest::qWaitFor([&] { return server_.Heads().size() == 1; }, kWaitMs));
  state_->sessionCookies = "cookie2=b";
  answerGate_.Open();
  ASSERT_TRUE(answered.wait(kWaitMs));
  EXPECT_EQ(state_->sessionCookies, "cookie2=b");
}

TEST_F(KeepAliveServerTest, NoCallWhileARunGoesOrWithoutASession) {
  answerGate_.Open();
  for (const state::RunState runState : {state::RunState::Running, state::RunState::Paused}) {
    state::RunReport report;
    report.runState = runState;
    state_->SetRunReport(report);
    EXPECT_FALSE(keepAlive_->Ping());
  }
  state::RunReport ended;
  ended.runState = state::RunState::Finished;
  ended.finished = true;
  state_->SetRunReport(ended);
  const std::string session = std::exchange(state_->sessionCookies, "");
  EXPECT_FALSE(keepAlive_->Ping());
  state_->sessionCookies = session;
  QSignalSpy answered(keepAlive_.get(), &qt::KeepAlive::answered);
  EXPECT_TRUE(keepAlive_->Ping());
  ASSERT_TRUE(answered.wait(kWaitMs));
  EXPECT_EQ(server_.Heads().size(), 1u);
}

}  // namespace
}  // namespace corvane::testing
