/*
 * Implements the end-to-end run fixture. SetUp starts the sandbox and points the configuration at
 * the sandbox's publisher host and the temporary directory. Run fills a form, starts a collection
 * on a freshly signed-in state, waits for the worker and joins it. It then gathers the report,
 * cookies, list rows and status text into a RunOutcome.
 */
#include "support/sandbox_run.h"

#include <chrono>

#include "platform/http_transport.h"
#include "platform/thread.h"
#include "text/charset.h"

namespace corvane::testing {

using namespace std::chrono_literals;

void SandboxRunTest::SetUp() {
  sandbox.Start();
  // A derived SetUp that runs after this one can still change the configuration, because states
  // are built from it only when a test asks for one.
  configuration.publisherHost = sandbox.PublisherHost();
  configuration.programDirectory = dir.Path();
}

void SandboxRunTest::TearDown() {
  platform::CloseIdleConnections();
}

std::unique_ptr<state::SharedState> SandboxRunTest::SignedInState() {
  // The state copies in the session's cookies and token, so each call signs in with a new sandbox
  // session.
  auto shared = std::make_unique<state::SharedState>(configuration);
  const auto session = sandbox.CreateSession();
  shared->sessionCookies = session.cookies;
  shared->sessionToken = session.token;
  return shared;
}

std::unique_ptr<state::MainForm> SandboxRunTest::Form(std::string_view keywordLines,
                                                      std::string_view pages) {
  auto form = std::make_unique<state::MainForm>();
  form->编辑框_过滤关键词.SetText("");
  form->编辑框_页数.SetText(std::string(pages));
  // The keyword box holds CP936 text, so the UTF-8 lines are converted before they are set.
  form->编辑框_关键词.SetText(text::Utf8ToCp936(keywordLines));
  return form;
}

RunOutcome SandboxRunTest::Run(std::string_view keywordLines, std::string_view pages) {
  const auto form = Form(keywordLines, pages);
  RunOutcome outcome;
  {
    const auto shared = SignedInState();
    engine::StartCollection(*shared, *form);
    // The wait is bounded at 60 seconds; a failed expectation does not stop the join that follows.
    EXPECT_TRUE(platform::WaitForThread(shared->workerThreadHandle, 60s));
    engine::JoinCollection(*shared);
    outcome.report = shared->LastRunReport();
    outcome.cookies = shared->sessionCookies;
  }
  outcome.rows = form->超级列表框_采集宝贝.Rows();
  outcome.endText = form->状态条1.PartText(state::kStatusTask);
  EXPECT_TRUE(form->按钮_开始采集.IsEnabled());
  EXPECT_TRUE(outcome.report.finished);
  EXPECT_EQ(outcome.endText, engine::RunEndText(outcome.report));
  return outcome;
}

}  // namespace corvane::testing
