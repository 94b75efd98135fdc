// What the window needs of a paused run and an idle session without Qt: the page a pause opens,
// the run's cookies written back over the browser's, and the keep-alive answer read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auth/pause_page.h"
#include "auth/session_capture.h"
#include "auth/session_check.h"
#include "auth/session_plant.h"
#include "web/cookie_store.h"

namespace corvane::auth {
namespace {

TEST(PausePage, OpensWhereThePersonIsNeeded) {
  state::Configuration configuration;
  configuration.publisherHost = "pub.example.com:8080";
  const std::string checkPage = "http://pub.example.com:8080/punish?x5secdata=abc";
  const struct {
    const char* name;
    state::AnswerKind cause;
    std::string checkUrl;
    std::string page;
  } cases[] = {
      {"signed out", state::AnswerKind::kSignedOut, "", SignInUrl(configuration)},
      {"check with its page", state::AnswerKind::kCheckRequired, checkPage, checkPage},
      {"check without a page", state::AnswerKind::kCheckRequired, "",
       "http://pub.example.com:8080/"},
  };
  for (const auto& c : cases) {
    state::RunReport report;
    report.runState = state::RunState::Paused;
    report.pausedFor = c.cause;
    report.checkUrl = c.checkUrl;
    EXPECT_EQ(PausePageUrl(report, configuration), c.page) << c.name;
  }
}

TEST(ContextAnswer, TellsSignedInFromLapsed) {
  const struct {
    const char* body;
    SessionCheck check;
  } cases[] = {
      {R"({"data":{"memberid":123456789,"mmNick":"张三","noLogin":false},"ok":true})",
       SessionCheck::kSignedIn},
      {R"({"data":{"mmNick":"张三"},"ok":true})", SessionCheck::kSignedIn},
      {R"({"data":{"noLogin":true},"ok":true})", SessionCheck::kSignedOut},
      {R"({"data":null,"info":{"message":"nologin","ok":false},"ok":false})",
       SessionCheck::kSignedOut},
      // Both said: not trusted as signed in.
      {R"({"data":{"memberid":1,"noLogin":true}})", SessionCheck::kSignedOut},
      {R"({"data":{"memberid":0,"mmNick":""}})", SessionCheck::kUnknown},
      {R"({"rgv587_flag":"sm","url":"http://x/punish"})", SessionCheck::kUnknown},
      {"<html>被挤爆了</html>", SessionCheck::kUnknown},
      {"", SessionCheck::kUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadContextAnswer(c.body), c.check) << c.body;
}

web::StoredCookie Held(std::string name, std::string value, std::string domain, bool httpOnly) {
  web::StoredCookie cookie;
  cookie.name = std::move(name);
  cookie.value = std::move(value);
  cookie.domain = std::move(domain);
  cookie.httpOnly = httpOnly;
  cookie.expiry = std::chrono::system_clock::now() - std::chrono::hours(1);
  return cookie;
}

// The browser then sends the run's values, and only them: a cookie it holds keeps its place
// (domain, HttpOnly), a new one is the publisher host's alone.
TEST(SessionPlant, TheRunsCookiesReplaceTheBrowsersOwn) {
  web::CookieStore browser;
  browser.Set(Held("cookie2", "old", "pub.example.com", true));
  browser.Set(Held("t", "old", ".example.com", false));
  browser.Set(Held("t", "other", "login.example.com", false));  // another host's: left alone
  const std::vector<web::StoredCookie> plant = CookiesToPlant(
      browser, "cookie2=new2; t=newt; x5sec=abc; t=second; =nameless", "pub.example.com:8080");
  ASSERT_EQ(plant.size(), 3u);
  EXPECT_EQ(plant[0].name, "cookie2");
  EXPECT_EQ(plant[0].value, "new2");
  EXPECT_EQ(plant[0].domain, "pub.example.com");
  EXPECT_TRUE(plant[0].httpOnly);
  EXPECT_FALSE(plant[0].expiry);
  EXPECT_EQ(plant[1].name, "t");
  EXPECT_EQ(plant[1].value, "newt");
  EXPECT_EQ(plant[1].domain, ".example.com");
  EXPECT_EQ(plant[2].name, "x5sec");
  EXPECT_EQ(plant[2].value, "abc");
  EXPECT_EQ(plant[2].domain, "pub.example.com");
  EXPECT_FALSE(plant[2].httpOnly);

  // Written into the store as the browser takes them, the store answers with the run's session.
  for (const web::StoredCookie& cookie : plant) browser.Set(cookie);
  state::Configuration configuration;
  configuration.publisherHost = "pub.example.com:8080";
  const state::Session session = ReadSession(browser, configuration);
  EXPECT_EQ(session.cookies, "cookie2=new2; t=newt; x5sec=abc");
}

}  // namespace
}  // namespace corvane::auth
