// Single search pages against the sandbox over loopback: the rows arrive and the cookies the
// answers renew are merged into the session; without a session nothing arrives.
#include <gtest/gtest.h>

#include "engine/search_query.h"
#include "support/sandbox_run.h"
#include "text/charset.h"

namespace corvane::engine {
namespace {

using text::Utf8ToCp936;

using SandboxSearchTest = testing::SandboxRunTest;

TEST_F(SandboxSearchTest, RowsArriveAndCookiesStayCurrent) {
  const auto state = SignedInState();
  const std::string signedInCookies = state->sessionCookies;
  state::MainForm form;
  form.编辑框_过滤关键词.SetText("");
  for (int page = 1; page <= 6; ++page) {
    SearchPage(ReadSearchSettings(form, Utf8ToCp936("连衣裙"), std::to_string(page),
                                  SearchScope::ScopeAll),
               *state, form);
    EXPECT_FALSE(state->totalPagesText.empty()) << "page " << page;
  }
  EXPECT_GT(form.超级列表框_采集宝贝.RowCount(), 40);
  EXPECT_NE(state->sessionCookies, signedInCookies);  // renewed cookies were merged in
  EXPECT_NE(state->sessionCookies.find("_tb_token_=" + state->sessionToken), std::string::npos);
}

TEST_F(SandboxSearchTest, WithoutASessionThereAreNoRows) {
  state::SharedState state(configuration);
  state.sessionToken = "forged";
  state::MainForm form;
  SearchPage(ReadSearchSettings(form, "abc", "1", SearchScope::ScopeAll), state, form);
  EXPECT_EQ(form.超级列表框_采集宝贝.RowCount(), 0);
  EXPECT_EQ(state.totalPagesText, "");
  EXPECT_EQ(sandbox.SearchRequestCount(), 1u);
}

}  // namespace
}  // namespace corvane::engine
