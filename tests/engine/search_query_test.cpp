/*
 * Tests that SearchUrl turns SearchSettings into the exact search.json query, and that SearchPage
 * sends that query through a scripted transport. The search runs with the session's cookies and
 * token, merges the answer's Set-Cookie into the session, and fills the result list and the total
 * page count. Settings come from ReadSearchSettings over a MainForm, so an untouched form supplies
 * the default filter values seen in the expected URLs.
 */
#include "engine/search_query.h"

#include <gtest/gtest.h>

#include "support/answer_builder.h"
#include "support/scripted_transport.h"
#include "support/text_pattern.h"
#include "text/charset.h"

namespace corvane::engine {
namespace {

using text::Utf8ToCp936;

// Builds settings from an untouched form with the keyword converted from UTF-8 to CP936, page "1"
// and scope ScopeAll, the baseline that the cases below change one field at a time.
SearchSettings Initial(std::string keyword) {
  state::MainForm form;
  return ReadSearchSettings(form, Utf8ToCp936(keyword), "1", SearchScope::ScopeAll);
}

// The host, token and timestamp arguments appear as the URL's host, _tb_token_ and t; ScopeAll
// adds no user_type parameter.
TEST(SearchUrl, IsExactlyTheServiceQuery) {
  EXPECT_EQ(SearchUrl(Initial("abc"), "pub.example.com", "tok", "1388548800007"),
            "http://pub.example.com/items/search.json?q=abc&startBiz30day=5&toPage=1"
            "&startTkRate=20&startPrice=30&endPrice=888&auctionTag=&perPageSize=40&shopTag="
            "&sortType=5&startRatesum=0&t=1388548800007&_tb_token_=tok"
            "&_input_charset=utf-8&sort=_totalnum");
  // Only items with a shop coupon: the same query with the coupon tag and its switch.
  state::MainForm form;
  // The coupon switch adds shopTag=dpyhq plus dpyhq=1, and ScopeTmall appends user_type=1 at the
  // end.
  form.searchCouponsOnly = true;
  EXPECT_EQ(SearchUrl(ReadSearchSettings(form, "abc", "1", SearchScope::ScopeTmall),
                      "pub.example.com", "tok", "1388548800007"),
            "http://pub.example.com/items/search.json?q=abc&startBiz30day=5&toPage=1"
            "&startTkRate=20&startPrice=30&endPrice=888&auctionTag=&perPageSize=40"
            "&shopTag=dpyhq&dpyhq=1&sortType=5&startRatesum=0&t=1388548800007&_tb_token_=tok"
            "&_input_charset=utf-8&sort=_totalnum&user_type=1");
}

// Each case checks one substring, so a setting's effect is tested without restating the whole
// query.
TEST(SearchUrl, PiecesFollowTheSettings) {
  struct Case {
    const char* name;
    SearchSettings settings;
    std::string expectedPiece;
  };
  auto with = [](auto change) {
    SearchSettings settings = Initial("abc");
    change(settings);
    return settings;
  };
  // The keyword goes out percent-encoded as UTF-8 even though the settings hold CP936; the shop
  // level index is sent plus one (0 gives 1, 19 gives 20); price boxes are copied unescaped, so "1
  // &x=2" lands in the query as typed.
  const std::vector<Case> cases = {
      {"keyword in UTF-8", Initial("连衣裙"), "?q=%E8%BF%9E%E8%A1%A3%E8%A3%99&"},
      {"reserved characters", Initial("a b-1.5/x"), "?q=a%20b-1.5%2Fx&"},
      {"empty keyword", Initial(""), "?q=&startBiz30day="},
      {"first shop level", with([](auto& s) { s.shopLevelIndex = 0; }), "&startRatesum=1&"},
      {"last shop level", with([](auto& s) { s.shopLevelIndex = 19; }), "&startRatesum=20&"},
      {"Taobao", with([](auto& s) { s.scope = SearchScope::ScopeTaobao; }), "&user_type=0"},
      {"Tmall", with([](auto& s) { s.scope = SearchScope::ScopeTmall; }), "&user_type=1"},
      {"empty box", with([](auto& s) { s.maxPrice.clear(); }), "&endPrice=&auctionTag="},
      {"typed as is", with([](auto& s) { s.minPrice = "1 &x=2"; }), "&startPrice=1 &x=2&"},
  };
  for (const auto& c : cases) {
    const std::string url = SearchUrl(c.settings, "h", "t", "1");
    EXPECT_NE(url.find(c.expectedPiece), std::string::npos) << c.name << ": " << url;
  }
  // Only the Taobao and Tmall scopes emit user_type.
  EXPECT_EQ(SearchUrl(Initial("abc"), "h", "t", "1").find("user_type"), std::string::npos);
}

TEST(SearchPage, SendsTheQueryWithTheSessionAndKeepsPercentSigns) {
  const std::string link = "http://item.example.com/item.htm?id=1&spm=a%2Fb";
  std::vector<testing::AnswerItem> items = testing::DistinctItems(2);
  items[0].title = "<span class=H>T恤</span>100%";
  items[1].auctionUrl = link;
  // Every request gets two items, a total page count of "6" and a Set-Cookie that renews t.
  auto transport = std::make_shared<testing::ScriptedTransport>([&](const auto&) {
    return testing::ScriptedAnswer{testing::AnswerJson(items, "6"),
                                   "Content-Type: application/json\r\n"
                                   "Set-Cookie: t=renewed; Path=/\r\n"};
  });
  state::Configuration configuration;
  configuration.publisherHost = "pub.example.com";
  state::SharedState state(configuration, transport);
  state.sessionCookies = "cookie2=c2; _tb_token_=tok; t=old";
  state.sessionToken = "tok";
  state::MainForm form;
  form.编辑框_过滤关键词.SetText("");
  // Page "2" from the settings must appear as toPage=2, and the token comes from
  // state.sessionToken.
  SearchPage(ReadSearchSettings(form, "abc", "2", SearchScope::ScopeAll), state, form);

  const auto requests = transport->Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(testing::MatchesPattern(
      requests[0].url,
      "http://pub.example.com/items/search.json?q=abc&*&toPage=2&*"
      "&t=#############&_tb_token_=tok&_input_charset=utf-8&sort=_totalnum"))
      << requests[0].url;
  ASSERT_FALSE(requests[0].headers.empty());
  EXPECT_EQ(requests[0].headers[0].first, "Cookie");
  EXPECT_EQ(requests[0].headers[0].second, "cookie2=c2; _tb_token_=tok; t=old");
  // The renewed t replaces the old one and moves to the front, while the other cookies keep their
  // order.
  EXPECT_EQ(state.sessionCookies, "t=renewed; cookie2=c2; _tb_token_=tok");

  ASSERT_EQ(form.超级列表框_采集宝贝.RowCount(), 2);
  // The highlight markup is stripped from the title, its percent sign survives, and the cell is
  // stored as CP936.
  EXPECT_EQ(form.超级列表框_采集宝贝.Cell(0, 1), Utf8ToCp936("T恤100%"));
  // A link's own escape %2F is kept, not decoded.
  EXPECT_EQ(form.超级列表框_采集宝贝.Cell(1, 7), link);
  EXPECT_EQ(state.totalPagesText, "6");
}

// The trailing bytes after the NUL would break the JSON; the single row shows they are ignored.
TEST(SearchPage, AnAnswerIsReadUpToItsFirstZeroByte) {
  auto transport = std::make_shared<testing::ScriptedTransport>([](const auto&) {
    return testing::ScriptedAnswer{
        testing::AnswerJson(testing::DistinctItems(1), "2") + std::string(1, '\0') + "garbage", ""};
  });
  state::SharedState state({}, transport);
  state::MainForm form;
  form.编辑框_过滤关键词.SetText("");
  SearchPage(ReadSearchSettings(form, "abc", "1", SearchScope::ScopeAll), state, form);
  EXPECT_EQ(form.超级列表框_采集宝贝.RowCount(), 1);
}

}  // namespace
}  // namespace corvane::engine
