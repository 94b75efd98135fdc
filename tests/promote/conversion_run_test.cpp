// Conversion runs: the exact request, answers with and without links, retries of busy and
// failed answers, an ad zone never converted twice, the pause for a person (a check passed,
// the run going on with the same item), a stop, and the links reaching the list's rows.
#include "promote/conversion_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/collection_run.h"
#include "promote/ad_zones.h"
#include "promote/promotion_cells.h"
#include "sim/sandbox_sign_in.h"
#include "support/sandbox_run.h"
#include "support/scripted_transport.h"
#include "support/text_pattern.h"
#include "support/wait.h"
#include "text/charset.h"
#include "web/cookie_text.h"

namespace corvane::promote {
namespace {

using testing::ScriptedAnswer;
using testing::ScriptedRequest;
using testing::ScriptedTransport;
using text::T;

const Pid kPid{"111", "222", "333"};

ScriptedAnswer Body(std::string body) {
  ScriptedAnswer answer;
  answer.body = std::move(body);
  return answer;
}

std::string Linked(const std::string& id) {
  return R"({"data":{"taoToken":"￥t)" + id + R"(￥","clickUrl":"https://s/t?e=)" + id +
         R"(","shortLinkUrl":"https://s/)" + id +
         R"("},"info":{"message":null,"ok":true},"ok":true,"invalidKey":null})";
}

class ScriptedConversionTest : public ::testing::Test {
 protected:
  // Answers each request by the item id it asks for.
  void Script(std::function<ScriptedAnswer(const std::string& itemId)> answer) {
    transport_ = std::make_shared<ScriptedTransport>([answer](const ScriptedRequest& request) {
      const std::size_t at = request.url.find("auctionid=") + 10;
      return answer(request.url.substr(at, request.url.find('&', at) - at));
    });
    web_ = std::make_unique<web::WebClient>(transport_);
    client_ = std::make_unique<PromotionClient>(
        *web_, "pub.example.com", state::Session{"cookie2=c2; _tb_token_=tok", "tok"});
  }
  ConversionReport Convert(const std::vector<std::string>& ids, ConversionRunOptions options = {}) {
    options.settings.retryWait = std::chrono::milliseconds(1);
    return ConvertItems(*client_, kPid, ids, memo_, stop_, options);
  }

  std::shared_ptr<ScriptedTransport> transport_;
  std::unique_ptr<web::WebClient> web_;
  std::unique_ptr<PromotionClient> client_;
  ConversionMemo memo_;
  platform::StopSignal stop_;
};

// A new ad zone is asked for with a post: its answer is judged by what came, the HTTP status
// included, as a GET's is (a 429 is the platform being busy, whatever its body says); the new
// ids are taken only as digits, since they go into links and queries as they are.
TEST(PromotionClientPost, TheAnswerIsJudgedWithItsStatusAndItsIds) {
  const struct {
    const char* name;
    int status;
    const char* body;
    std::optional<Pid> created;
  } cases[] = {
      {"made", 200, R"({"data":{"siteId":1,"adzoneId":2},"ok":true})", Pid{"111", "1", "2"}},
      {"made in the given site", 200, R"({"data":{"adzoneId":2},"ok":true})",
       Pid{"111", "222", "2"}},
      {"busy", 429, R"({"data":{"siteId":1,"adzoneId":2},"ok":true})", std::nullopt},
      {"an id that is not digits", 200,
       R"({"data":{"siteId":1,"adzoneId":"2&scenes=9"},"ok":true})", std::nullopt},
  };
  for (const auto& c : cases) {
    auto transport = std::make_shared<ScriptedTransport>([&c](const ScriptedRequest&) {
      ScriptedAnswer answer = Body(c.body);
      answer.status = c.status;
      return answer;
    });
    const web::WebClient web(transport);
    PromotionClient client(web, "pub.example.com",
                           state::Session{"cookie2=c2; _tb_token_=tok", "tok"});
    const AdZoneResult result =
        CreateAdZone(client, PromotionSite{"111", "222", "site", "7", {}}, "new");
    EXPECT_EQ(result.service.request.status, c.status) << c.name;
    if (c.status == 429) {
      EXPECT_EQ(result.service.answerClass.kind, state::AnswerKind::kBusy);
    }
    EXPECT_EQ(result.created, c.created) << c.name;
  }
}

TEST_F(ScriptedConversionTest, OneExactRequestPerItemAndEachItemsOutcome) {
  std::map<std::string, int> asked;
  Script([&](const std::string& id) -> ScriptedAnswer {
    const int time = ++asked[id];
    if (id == "2") {  // no link: named, not asked again
      return Body(
          R"({"data":{"type":"auction"},"info":{"message":"该商品不支持推广","ok":true},"ok":true})");
    }
    if (id == "3")
      return Body(R"({"data":null,"info":{"message":"推广位不存在","ok":false},"ok":false})");
    if (id == "4" && time == 1) {
      ScriptedAnswer busy = Body("<html>被挤爆了</html>");
      busy.headers = "Retry-After: 0\r\n";
      busy.status = 429;
      return busy;
    }
    if (id == "5") {  // never answered
      ScriptedAnswer none;
      none.sent = false;
      return none;
    }
    return Body(Linked(id));
  });
  std::vector<std::size_t> reported;
  ConversionRunOptions options;
  options.onResult = [&](std::size_t index, const ConversionResult&) { reported.push_back(index); };
  const ConversionReport report = Convert({"1", "2", "3", "4", "5", ""}, options);

  const auto requests = transport_->Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_TRUE(testing::MatchesPattern(
      requests[0].url,
      "http://pub.example.com/common/code/getAuctionCode.json?auctionid=1&adzoneid=333"
      "&siteid=222&scenes=1&t=#############&_tb_token_=tok&pvid="))
      << requests[0].url;
  EXPECT_EQ(requests[0].headers.at(0).second, "cookie2=c2; _tb_token_=tok");
  // Busy is asked again; a refusal in so many words is not; no answer is, up to the retries.
  EXPECT_EQ(asked, (std::map<std::string, int>{{"1", 1}, {"2", 1}, {"3", 1}, {"4", 2}, {"5", 3}}));

  using O = ConversionOutcome;
  const O outcomes[] = {O::kConverted, O::kNoLink, O::kFailed,
                        O::kConverted, O::kFailed, O::kFailed};
  ASSERT_EQ(report.results.size(), std::size(outcomes));
  for (std::size_t i = 0; i < std::size(outcomes); ++i) {
    EXPECT_EQ(report.results[i].outcome, outcomes[i]) << i;
  }
  EXPECT_EQ(report.results[0].links, (PromotionLinks{"https://s/1", T("￥t1￥"), "", ""}));
  EXPECT_EQ(report.results[1].message, T("该商品不支持推广"));
  EXPECT_EQ(report.results[2].message, T("推广位不存在"));
  EXPECT_EQ(report.results[4].failure.kind, state::FailureKind::kNoConnection);
  EXPECT_EQ(report.end, ConversionEnd::kFinished);
  EXPECT_EQ(reported, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(ConversionEndText(report), T("推广链接生成完成：成功2件，无推广链接1件，失败3件！"));

  // Converted once for this ad zone: not asked again, the links given all the same; another
  // ad zone is asked.
  const std::size_t before = transport_->Requests().size();
  const ConversionReport again = Convert({"1", "4"});
  EXPECT_EQ(transport_->Requests().size(), before);
  EXPECT_EQ(again.results[1].outcome, O::kAlreadyConverted);
  EXPECT_EQ(again.results[1].links.promotionLink, "https://s/4");
  ConvertItems(*client_, Pid{"111", "222", "444"}, {"1"}, memo_, stop_, {});
  EXPECT_EQ(transport_->Requests().size(), before + 1);
}

TEST_F(ScriptedConversionTest, ASignedOutSessionEndsTheRunUnlessAPersonSignsInAgain) {
  std::string sessionSeen;
  Script([&](const std::string& id) -> ScriptedAnswer {
    if (id == "2" && sessionSeen.empty()) {
      sessionSeen = "asked";
      return Body(R"({"data":null,"info":{"message":"nologin","ok":false},"ok":false})");
    }
    return Body(Linked(id));
  });
  // Nobody to ask: the run ends at item 2, naming the cause; item 3 is never asked.
  ConversionReport report = Convert({"1", "2", "3"});
  EXPECT_EQ(report.end, ConversionEnd::kSignedOut);
  EXPECT_EQ(report.results[1].outcome, ConversionOutcome::kNotAsked);
  EXPECT_EQ(report.results[2].outcome, ConversionOutcome::kNotAsked);
  EXPECT_EQ(ConversionEndText(report), T("登录已失效，推广链接生成中止：成功1件，未转换2件！"));

  // A person signs in again: the same item is asked with the new session.
  sessionSeen.clear();
  ConversionRunOptions options;
  std::vector<state::AnswerKind> asked;
  options.awaitPerson = [&](state::AnswerKind kind, const std::string&) {
    asked.push_back(kind);
    return std::optional<state::Session>(state::Session{"cookie2=new", "tok2"});
  };
  report = Convert({"2", "3"}, options);
  EXPECT_EQ(asked, std::vector<state::AnswerKind>{state::AnswerKind::kSignedOut});
  EXPECT_EQ(report.end, ConversionEnd::kFinished);
  EXPECT_EQ(report.Count(ConversionOutcome::kConverted), 2u);
  EXPECT_NE(transport_->Requests().back().url.find("&_tb_token_=tok2&"), std::string::npos);
}

TEST_F(ScriptedConversionTest, AStopEndsTheRunAtOnceAndLeavesTheRestUnasked) {
  Script([](const std::string& id) { return Body(Linked(id)); });
  ConversionRunOptions options;
  // Paced slowly: the stop, given while the run waits for the second item's turn, must cut it.
  options.settings.requestInterval = std::chrono::seconds(30);
  // Given once the first item's answer is in: a stop while its request is in flight would cut
  // that request instead.
  std::atomic<bool> firstDone{false};
  options.onResult = [&](std::size_t index, const ConversionResult&) {
    if (index == 0) firstDone = true;
  };
  std::thread stopper([&] {
    ASSERT_TRUE(testing::WaitUntil([&] { return firstDone.load(); }));
    stop_.Set();
  });
  const auto started = std::chrono::steady_clock::now();
  const ConversionReport report = Convert({"1", "2", "3", "4"}, options);
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(25));
  EXPECT_EQ(report.end, ConversionEnd::kStopped);
  EXPECT_EQ(report.Count(ConversionOutcome::kConverted), 1u);
  EXPECT_EQ(report.Count(ConversionOutcome::kNotAsked), 3u);
  EXPECT_EQ(transport_->Requests().size(), 1u);
  EXPECT_EQ(ConversionEndText(report), T("推广链接生成已停止：成功1件，未转换3件！"));
}

// Against the sandbox over loopback: the publisher's ad zones, a new one, a collection's items
// converted into the list, a check met halfway and passed by a person, and a row the platform
// gives no link for.
class SandboxConversionTest : public testing::SandboxRunTest {};

TEST_F(SandboxConversionTest, AdZonesThenTheCollectedRowsConvertedThroughACheck) {
  auto state = SignedInState();
  auto form = Form("连衣裙", "1");
  engine::StartCollection(*state, *form);
  ASSERT_TRUE(testing::WaitUntil([&] { return form->按钮_开始采集.IsEnabled(); }));
  engine::JoinCollection(*state);
  const std::vector<std::string> ids = ItemIdsOfRows(*state, *form);
  ASSERT_GE(ids.size(), 20u);

  PromotionClient client(state->webClient, configuration.publisherHost,
                         {state->sessionCookies, state->sessionToken});
  AdZoneResult listed = ListAdZones(client);
  ASSERT_TRUE(listed.Ok());
  ASSERT_EQ(listed.sites.size(), 1u);
  const PromotionSite site = listed.sites[0];
  ASSERT_EQ(site.adZones.size(), 2u);
  const AdZoneResult created = CreateAdZone(client, site, T("直播 推广位"));
  ASSERT_TRUE(created.Ok()) << created.message;
  ASSERT_TRUE(created.created);
  listed = ListAdZones(client);
  ASSERT_EQ(listed.sites.at(0).adZones.size(), 3u);
  EXPECT_EQ(listed.sites[0].adZones[2].name, T("直播 推广位"));
  EXPECT_EQ(listed.sites[0].PidOf(listed.sites[0].adZones[2]), *created.created);
  EXPECT_FALSE(CreateAdZone(client, site, "").Ok());

  // From now on the platform wants a check every 8 requests of the session.
  sim::Faults faults;
  faults.checkEvery = 8;
  sandbox.SetFaults(faults);
  ConversionMemo memo;
  platform::StopSignal stop;
  int checks = 0;
  ConversionRunOptions options;
  options.awaitPerson = [&](state::AnswerKind kind, const std::string& url) {
    EXPECT_EQ(kind, state::AnswerKind::kCheckRequired);
    ++checks;
    // The person presses the check page's button; its answer sets x5sec in the session.
    state::Session session = client.Session();
    const std::string data = url.substr(url.find("x5secdata=") + 10);
    state->webClient.HttpPost("http://" + configuration.publisherHost + "/punish",
                              "x5secdata=" + data, &session.cookies);
    EXPECT_TRUE(web::CookieValue(session.cookies, "x5sec"));
    return std::optional<state::Session>(session);
  };
  options.onResult = [&](std::size_t, const ConversionResult& result) {
    if (result.outcome == ConversionOutcome::kConverted) {
      FillPromotionCells(*state, *form, result.itemId, result.links);
    }
  };
  const ConversionReport report = ConvertItems(client, *created.created, ids, memo, stop, options);
  EXPECT_EQ(report.end, ConversionEnd::kFinished);
  EXPECT_GE(checks, 2);
  EXPECT_EQ(report.Count(ConversionOutcome::kFailed), 0u);
  EXPECT_EQ(report.Count(ConversionOutcome::kNotAsked), 0u);
  const std::size_t noLink = report.Count(ConversionOutcome::kNoLink);
  EXPECT_GT(noLink, 0u);  // a few items the platform gives no link for
  EXPECT_EQ(report.Count(ConversionOutcome::kConverted) + noLink, ids.size());

  // The rows show their links, with the PID; a coupon's link where the item has a coupon.
  const ui::ReportList& list = form->超级列表框_采集宝贝;
  const std::string pid = PidText(*created.created);
  for (int row = 0; row < list.RowCount(); ++row) {
    const ConversionResult& result = report.results[row];
    const PromotionLinks links = RowLinks(list, row);
    if (result.outcome == ConversionOutcome::kNoLink) {
      EXPECT_EQ(links, PromotionLinks{}) << row;
      continue;
    }
    EXPECT_EQ(links, result.links) << row;
    EXPECT_NE(links.taoToken, "");
    const bool coupon = list.Cell(row, state::kColumnCouponAmount) != "0";
    EXPECT_EQ(links.couponLink.find("pid=" + pid + "&") != std::string::npos, coupon) << row;
  }
  // The mirrors hold the links too, so a filter keeps them.
  EXPECT_EQ(state->resultColumns[state::MirrorOf(state::kColumnPromotionLink)].Texts(),
            list.ColumnTexts(state::kColumnPromotionLink));

  // The converted rows again for the same ad zone: nothing is asked.
  std::vector<std::string> converted;
  for (const ConversionResult& result : report.results) {
    if (result.outcome == ConversionOutcome::kConverted) converted.push_back(result.itemId);
  }
  const std::uint64_t requests = sandbox.PromotionRequestCount();
  const ConversionReport again = ConvertItems(client, *created.created, converted, memo, stop, {});
  EXPECT_EQ(sandbox.PromotionRequestCount(), requests);
  EXPECT_EQ(again.Count(ConversionOutcome::kAlreadyConverted), converted.size());
}

}  // namespace
}  // namespace corvane::promote
