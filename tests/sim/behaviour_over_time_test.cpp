// The sandbox's platform behaviour over time, on a clock the test moves: sessions that lapse
// unless used, the keep-alive call, the check that comes every N searches and is passed
// through its page's form, and busy answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <boost/json.hpp>
#include <chrono>
#include <memory>
#include <regex>
#include <string>

#include "sandbox_fixture.h"
#include "sim/sandbox_server.h"

namespace corvane::sim::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

// A steady clock that stands still until the test moves it.
class ManualClock {
 public:
  void Advance(std::chrono::steady_clock::duration by) { *ticks_ += by.count(); }
  std::function<std::chrono::steady_clock::time_point()> Function() const {
    return [ticks = ticks_] {
      return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(*ticks));
    };
  }

 private:
  std::shared_ptr<std::atomic<std::chrono::steady_clock::rep>> ticks_ =
      std::make_shared<std::atomic<std::chrono::steady_clock::rep>>(0);
};

class OverTimeTest : public ::testing::Test {
 protected:
  void Start(Faults faults) {
    server_ = std::make_unique<SandboxServer>(
        SandboxOptions{.faults = std::move(faults), .clock = clock_.Function()});
    server_->Start();
    session_ = server_->CreateSession();
  }

  httplib::Result Get(const std::string& path, const std::string& host,
                      const std::string& cookies) {
    httplib::Client client("127.0.0.1", server_->Port());
    httplib::Headers headers{{"Host", host}};
    if (!cookies.empty()) headers.emplace("Cookie", cookies);
    return client.Get(path, headers);
  }
  httplib::Result Search(const std::string& extraCookies = "") {
    return Get(SearchPath("abc", 1, session_.token), server_->PublisherHost(),
               session_.cookies + extraCookies);
  }
  // "items", "nologin" or "check": what a search was answered with.
  std::string SearchKind(const std::string& extraCookies = "") {
    const httplib::Result result = Search(extraCookies);
    if (!result || result->status != 200) return "failed";
    const boost::json::object answer = boost::json::parse(result->body).as_object();
    if (answer.contains("rgv587_flag")) return "check";
    return answer.at("ok") == true ? "items" : "nologin";
  }
  boost::json::object Context(const std::string& cookies) {
    const httplib::Result result =
        Get("/common/getUnionPubContextInfo.json", server_->PublisherHost(), cookies);
    EXPECT_TRUE(result);
    if (!result) return {};
    EXPECT_EQ(result->status, 200);
    return boost::json::parse(result->body).as_object();
  }

  ManualClock clock_;
  std::unique_ptr<SandboxServer> server_;
  SandboxServer::Session session_;
};

TEST_F(OverTimeTest, ASessionLapsesWhenUnusedForItsLifetimeAndUseRenewsIt) {
  Start({.sessionLifetimeSeconds = 60});
  const SandboxServer::Session unused = server_->CreateSession();
  EXPECT_EQ(SearchKind(), "items");
  clock_.Advance(59s);
  EXPECT_EQ(SearchKind(), "items");  // renews
  clock_.Advance(59s);
  EXPECT_EQ(Context(session_.cookies).at("data").at("noLogin"), false);  // renews too
  clock_.Advance(59s);
  EXPECT_EQ(SearchKind(), "items");
  // The other session, made at the start and never used, lapsed long ago.
  EXPECT_EQ(Context(unused.cookies).at("data").at("noLogin"), true);

  clock_.Advance(60s);
  EXPECT_EQ(SearchKind(), "nologin");
  // Signed out for good: the lapse is not undone by asking again at once.
  EXPECT_EQ(SearchKind(), "nologin");
  EXPECT_EQ(Context(session_.cookies).at("data").at("noLogin"), true);
}

TEST_F(OverTimeTest, WithoutALifetimeSessionsNeverLapse) {
  Start({});
  clock_.Advance(24h * 365);
  EXPECT_EQ(SearchKind(), "items");
}

TEST_F(OverTimeTest, TheKeepAliveCallSaysWhoIsSignedIn) {
  Start({});
  const boost::json::object signedIn = Context(session_.cookies);
  EXPECT_EQ(signedIn.at("ok"), true);
  EXPECT_EQ(signedIn.at("info"), boost::json::parse(R"({"message":null,"ok":true})"));
  EXPECT_TRUE(signedIn.at("invalidKey").is_null());
  EXPECT_TRUE(signedIn.at("data").at("memberid").is_number());
  EXPECT_EQ(signedIn.at("data").at("mmNick"), "sandbox");
  // The same member number on every call of one session.
  EXPECT_EQ(Context(session_.cookies).at("data").at("memberid"),
            signedIn.at("data").at("memberid"));

  for (const std::string cookies : {"", "cookie2=unknown", "t=1"}) {
    const boost::json::object signedOut = Context(cookies);
    EXPECT_EQ(signedOut.at("ok"), true) << cookies;
    EXPECT_EQ(signedOut.at("data").at("noLogin"), true) << cookies;
    EXPECT_FALSE(signedOut.at("data").as_object().contains("memberid")) << cookies;
  }
  // Served on the publisher host only.
  const httplib::Result elsewhere =
      Get("/common/getUnionPubContextInfo.json", server_->LoginHost(), session_.cookies);
  ASSERT_TRUE(elsewhere);
  EXPECT_EQ(elsewhere->status, 404);
}

// A person's way through the check: the search's url opens a page with a button; its form
// sets x5sec for the publisher host, and the next search carrying it is answered.
TEST_F(OverTimeTest, TheCheckComesEveryNSearchesAndIsPassedThroughItsPage) {
  Start({.checkEvery = 3});
  EXPECT_EQ(SearchKind(), "items");
  EXPECT_EQ(SearchKind(), "items");
  const httplib::Result check = Search();
  ASSERT_TRUE(check);
  EXPECT_EQ(check->status, 200);
  const boost::json::object answer = boost::json::parse(check->body).as_object();
  EXPECT_EQ(answer.size(), 2u);
  EXPECT_EQ(answer.at("rgv587_flag"), "sm");
  const std::string url(answer.at("url").as_string());
  const std::string prefix = "http://" + server_->PublisherHost() + "/punish?x5secdata=";
  ASSERT_THAT(url, ::testing::StartsWith(prefix));
  EXPECT_EQ(SearchKind(), "check");  // until it is passed

  const httplib::Result page = Get(url.substr(url.find("/punish")), server_->PublisherHost(), "");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_THAT(page->body, HasSubstr(">我不是机器人</button>"));
  std::smatch form;
  ASSERT_TRUE(std::regex_search(page->body, form,
                                std::regex("<form method=\"post\" action=\"(/punish)\"[^>]*>\\s*"
                                           "<input type=\"hidden\" name=\"x5secdata\" "
                                           "value=\"([^\"]*)\">")));
  httplib::Client client("127.0.0.1", server_->Port());
  const httplib::Headers publisher{{"Host", server_->PublisherHost()}};
  const std::string fields = "x5secdata=" + form[2].str();
  const httplib::Result passed =
      client.Post(form[1].str(), publisher, fields, "application/x-www-form-urlencoded");
  ASSERT_TRUE(passed);
  EXPECT_EQ(passed->status, 200);
  EXPECT_THAT(passed->body, HasSubstr("id=\"passed\""));
  const std::string setCookie = passed->get_header_value("Set-Cookie");
  std::smatch cookie;
  ASSERT_TRUE(std::regex_match(setCookie, cookie, std::regex("x5sec=([0-9a-f]+); Path=/")))
      << setCookie;
  const std::string x5sec = "; x5sec=" + cookie[1].str();

  // The form passes a check once.
  const httplib::Result again =
      client.Post(form[1].str(), publisher, fields, "application/x-www-form-urlencoded");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 400);

  // The count starts again with the search that carries x5sec: a long run meets the check
  // every 3 searches, and the spent x5sec does not pass the next one.
  EXPECT_EQ(SearchKind(x5sec), "items");
  EXPECT_EQ(SearchKind(x5sec), "items");
  EXPECT_EQ(SearchKind(x5sec), "check");
}

// What a user of the standalone sandbox saves into a collector's cookie file once its session
// lapsed or met a check: a session of its own, signed in and at the start of its check round.
TEST_F(OverTimeTest, AFreshSessionIsHandedOutAsCookieText) {
  Start({.sessionLifetimeSeconds = 60, .checkEvery = 3});
  EXPECT_EQ(SearchKind(), "items");
  EXPECT_EQ(SearchKind(), "items");
  EXPECT_EQ(SearchKind(), "check");
  clock_.Advance(60s);
  EXPECT_EQ(SearchKind(), "nologin");

  const auto handOut = [&] {
    const httplib::Result result = Get("/sandbox/session", server_->PublisherHost(), "");
    EXPECT_TRUE(result && result->status == 200);
    return result ? result->body : std::string();
  };
  const std::string text = handOut();
  ASSERT_TRUE(text.ends_with("\n")) << text;
  EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
  const std::smatch parts = [&] {
    std::smatch match;
    std::regex_match(text, match, std::regex("(cookie2=[0-9a-f]+; _tb_token_=(\\w+); t=\\w+)\n"));
    return match;
  }();
  ASSERT_FALSE(parts.empty()) << text;
  session_ = {parts[1], parts[2]};
  EXPECT_EQ(SearchKind(), "items");
  EXPECT_EQ(SearchKind(), "items");
  EXPECT_EQ(SearchKind(), "check");
  EXPECT_NE(handOut(), text);

  const httplib::Result elsewhere = Get("/sandbox/session", server_->LoginHost(), "");
  ASSERT_TRUE(elsewhere);
  EXPECT_EQ(elsewhere->status, 404);
}

TEST_F(OverTimeTest, AnUnknownCheckIsRefused) {
  Start({.checkEvery = 1});
  const httplib::Result page =
      Get("/punish?x5secdata=made-up", server_->PublisherHost(), session_.cookies);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 400);
  EXPECT_THAT(page->body, Not(HasSubstr("我不是机器人")));
  EXPECT_EQ(SearchKind("; x5sec=made-up"), "check");
}

TEST_F(OverTimeTest, EveryNthSearchIsBusyWithRetryAfter) {
  Start({.busyEvery = 3});
  for (int n = 1; n <= 7; ++n) {
    const httplib::Result result = Search();
    ASSERT_TRUE(result) << n;
    if (n % 3 == 0) {
      EXPECT_EQ(result->status, 429) << n;
      EXPECT_EQ(result->get_header_value("Retry-After"), "1") << n;
      EXPECT_THAT(result->body, HasSubstr("被挤爆了"));
    } else {
      EXPECT_EQ(result->status, 200) << n;
      EXPECT_FALSE(result->has_header("Retry-After")) << n;
    }
  }
}

}  // namespace
}  // namespace corvane::sim::testing
