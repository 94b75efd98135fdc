// The sandbox sign-in over loopback: form, submit, callback, and the cookies it leaves
// making a search succeed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sandbox_fixture.h"
#include "text/charset.h"
#include "web/cookie_text.h"

namespace corvane::sim::testing {
namespace {

using ::testing::HasSubstr;

using SignInTest = SandboxTest;

// Gathers every Set-Cookie header in the order the server sent them, so tests can check each
// cookie by index. A response without the header gives an empty vector.
std::vector<std::string> SetCookieLines(const httplib::Response& response) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < response.get_header_value_count("Set-Cookie"); ++i) {
    lines.push_back(response.get_header_value("Set-Cookie", i));
  }
  return lines;
}

// Posts the urlencoded body straight to the loopback port and names the login host in the Host
// header, so the sandbox handles it as the login site. The Result is empty if the connection
// fails.
httplib::Result Submit(const SandboxServer& server, const std::string& form) {
  httplib::Client client("127.0.0.1", server.Port());
  return client.Post("/member/login.jhtml", {{"Host", server.LoginHost()}}, form,
                     "application/x-www-form-urlencoded");
}

TEST_F(SignInTest, ServesTheFormOnTheLoginHost) {
  // The same path asked of the publisher host at the end of this test gets 404, so the form is
  // served only under the login host.
  const httplib::Result form = Get("/member/login.jhtml?style=minisimple&from=alimama", "login");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->status, 200);
  EXPECT_THAT(form->get_header_value("Content-Type"), HasSubstr("charset=utf-8"));
  // The body must really be UTF-8, not just declared so, because the Chinese labels below are
  // matched as UTF-8 substrings.
  EXPECT_TRUE(text::IsValidUtf8(form->body));
  for (const char* part : {"<form method=\"post\"", "name=\"username\"", "name=\"password\"",
                           "type=\"submit\"", "账户名", "密码", "登录"}) {
    EXPECT_THAT(form->body, HasSubstr(part));
  }
  EXPECT_EQ(Get("/member/login.jhtml", "pub")->status, 404);
}

TEST_F(SignInTest, AnEmptyFieldShowsTheFormAgain) {
  const struct {
    const char* form;
    const char* message;
  } cases[] = {
      {"username=&password=x", "请输入账户名"},
      {"username=+%20&password=", "请输入账户名"},
      {"password=x", "请输入账户名"},
      {"username=ab&password=", "请输入密码"},
      {"username=ab", "请输入密码"},
  };
  // Each case leaves a field missing, empty or blank ("+%20" decodes to two spaces). The name is
  // judged first: a bad name gives its message even when a password is present, and only a good
  // name with no password asks for the password.
  for (const auto& c : cases) {
    const httplib::Result result = Submit(server_, c.form);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200) << c.form;
    // No redirect and no cookie means a failed attempt opens no session. The form is served again
    // instead.
    EXPECT_FALSE(result->has_header("Location")) << c.form;
    EXPECT_FALSE(result->has_header("Set-Cookie")) << c.form;
    EXPECT_THAT(result->body, HasSubstr(c.message)) << c.form;
    EXPECT_THAT(result->body, HasSubstr("name=\"username\"")) << c.form;
  }
}

// The browser's way: the program's sign-in URL names the seller page as redirect target; the
// form carries it, and after the publisher's callback the browser lands there, signed in.
TEST_F(SignInTest, SignInFromTheProgramsUrlLandsOnTheSellerPageSignedIn) {
  const std::string sellerPage =
      "http://" + server_.SellerHost() + "/auction/merchandise/auction_list.htm";
  // The link carries extra query parameters besides the target, and the form must still be served
  // with the target in it.
  const httplib::Result form =
      Get("/member/login.jhtml?style=minisimple&from=alimama&redirectURL=" +
              PercentEncoded(sellerPage) + "&qq-pf-to=pcqq.c2c",
          "login");
  ASSERT_TRUE(form);
  // The hidden field holds the decoded target, so the submit below can send it on.
  EXPECT_THAT(form->body, HasSubstr("name=\"redirectURL\" value=\"" + sellerPage + "\""));

  const httplib::Result submitted =
      Submit(server_, "username=ab&password=x&redirectURL=" + PercentEncoded(sellerPage));
  ASSERT_TRUE(submitted);
  const std::string location = submitted->get_header_value("Location");
  // Location is an absolute URL on the publisher host. Cutting at "/sandbox/" keeps the path and
  // query so they can be replayed over loopback. If that text were absent, find would give npos
  // and substr would throw.
  const httplib::Result callback = Get(location.substr(location.find("/sandbox/")), "pub");
  ASSERT_TRUE(callback);
  EXPECT_EQ(callback->get_header_value_count("Set-Cookie"), 3u);
  const std::string landing = callback->get_header_value("Location");
  // After the callback sets its three cookies, the browser is sent to the requested seller page
  // with a ticket in the query.
  ASSERT_THAT(landing, ::testing::StartsWith(sellerPage + "?ticket="));

  // The seller host redeems the ticket itself and answers with its own session cookie.
  const httplib::Result seller = Get(landing.substr(landing.find("/auction/")), "sell");
  ASSERT_TRUE(seller);
  EXPECT_EQ(seller->status, 200);
  EXPECT_THAT(seller->body, HasSubstr("已登录"));
  EXPECT_THAT(seller->body, HasSubstr("ab"));
  const std::string cookie = seller->get_header_value("Set-Cookie");
  ASSERT_THAT(cookie, ::testing::MatchesRegex("cookie2=[0-9a-f]+; Path=/; HttpOnly"));
  // The seller host keeps its own session; a ticket is good once; a stranger is not signed in.
  EXPECT_THAT(Get("/", "sell", cookie.substr(0, cookie.find(';')))->body, HasSubstr("已登录"));
  // The same landing URL a second time still gives 200, but the page shows the signed-out text
  // because the ticket is spent.
  EXPECT_THAT(Get(landing.substr(landing.find("/auction/")), "sell")->body, HasSubstr("未登录"));
  EXPECT_EQ(Get("/auction/merchandise/auction_list.htm", "pub")->status, 404);
}

TEST_F(SignInTest, ARedirectTargetElsewhereLandsOnThePublisherPage) {
  const httplib::Result submitted =
      Submit(server_, "username=ab&password=x&redirectURL=http%3A%2F%2Fevil.example%2F");
  const std::string location = submitted->get_header_value("Location");
  const httplib::Result callback = Get(location.substr(location.find("/sandbox/")), "pub");
  // A target on a host outside the sandbox is not followed. The callback falls back to the
  // publisher's root.
  EXPECT_EQ(callback->get_header_value("Location"), server_.BaseUrl() + "/");
}

TEST_F(SignInTest, SignInLeavesCookiesThatMakeASearchSucceed) {
  // The name is sent as percent-encoded UTF-8 bytes. The home page later shows it decoded.
  const httplib::Result submitted = Submit(server_, "username=%E5%BC%A0%E4%B8%89&password=1");
  ASSERT_TRUE(submitted);
  ASSERT_EQ(submitted->status, 302);
  const std::string location = submitted->get_header_value("Location");
  const std::string callbackPrefix =
      "http://" + server_.PublisherHost() + "/sandbox/callback?ticket=";
  ASSERT_THAT(location, ::testing::StartsWith(callbackPrefix));
  const std::string callbackPath = location.substr(location.find("/sandbox/"));

  const httplib::Result callback = Get(callbackPath, "pub");
  ASSERT_TRUE(callback);
  EXPECT_EQ(callback->status, 302);
  // No redirectURL was posted, so the callback lands on the publisher root.
  EXPECT_EQ(callback->get_header_value("Location"), server_.BaseUrl() + "/");
  const std::vector<std::string> lines = SetCookieLines(*callback);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(lines[0], ::testing::MatchesRegex("cookie2=[0-9a-f]+; Path=/; HttpOnly"));
  EXPECT_THAT(lines[1], ::testing::MatchesRegex("_tb_token_=[0-9a-f]+; Path=/"));
  EXPECT_THAT(lines[2], ::testing::MatchesRegex("t=[0-9a-f]+; Path=/"));

  // The cookie text a browser would then hold for the publisher host.
  std::string cookies;
  for (const std::string& line : lines) {
    // Builds the Cookie header a browser would send: each line's name=value up to the first ';',
    // joined by "; ". For example: "cookie2=ab; _tb_token_=cd; t=ef".
    cookies += (cookies.empty() ? "" : "; ") + line.substr(0, line.find(';'));
  }
  // The search must carry the _tb_token_ value as well as the cookies. A missing cookie gives an
  // empty token, and then the OK checks fail.
  const std::string token = corvane::web::CookieValue(cookies, "_tb_token_").value_or("");
  const httplib::Result search = Get(SearchPath("连衣裙", 1, token), "pub", cookies);
  ASSERT_TRUE(search);
  EXPECT_THAT(search->body, HasSubstr("\"status\":\"OK\""));
  EXPECT_THAT(search->body, HasSubstr("\"pageList\":[{"));

  const httplib::Result home = Get("/", "pub", cookies);
  EXPECT_THAT(home->body, HasSubstr("已登录"));
  EXPECT_THAT(home->body, HasSubstr("张三"));
  // Without cookies the same page shows the signed-out text.
  EXPECT_THAT(Get("/", "pub")->body, HasSubstr("未登录"));

  // A ticket opens one session only.
  const httplib::Result again = Get(callbackPath, "pub");
  // Replaying the callback path is refused with 403, and no cookies are issued.
  EXPECT_EQ(again->status, 403);
  EXPECT_FALSE(again->has_header("Set-Cookie"));
}

TEST_F(SignInTest, UserNamesAreEscapedOnThePage) {
  // The name is "<b>x</b>" percent-encoded. The home page must show it as escaped text rather than
  // markup.
  const httplib::Result submitted = Submit(server_, "username=%3Cb%3Ex%3C%2Fb%3E&password=x");
  const std::string location = submitted->get_header_value("Location");
  const httplib::Result callback = Get(location.substr(location.find("/sandbox/")), "pub");
  // Index 0 is the cookie2 session cookie, per the order checked in the test above.
  const std::string cookie = callback->get_header_value("Set-Cookie", 0);
  const httplib::Result home = Get("/", "pub", cookie.substr(0, cookie.find(';')));
  EXPECT_THAT(home->body, HasSubstr("&lt;b&gt;x&lt;/b&gt;"));
}

TEST_F(SignInTest, SessionsMadeForTestsLookLikeSignedInOnes) {
  const SandboxServer::Session session = server_.CreateSession();
  EXPECT_THAT(session.cookies,
              ::testing::MatchesRegex("cookie2=[0-9a-f]+; _tb_token_=[0-9a-f]+; t=[0-9a-f]+"));
  // The token is not the last entry, so it can be cut out up to the next ";".
  EXPECT_THAT(session.cookies, HasSubstr("_tb_token_=" + session.token + ";"));
  // Each CreateSession call gives a fresh token.
  EXPECT_NE(session.token, server_.CreateSession().token);
}

TEST_F(SignInTest, ServesTheFilterListAsCp936) {
  const httplib::Result result = Get("/keywords/guolv.txt", "www");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  // The charset is checked exactly, since clients decode by it.
  EXPECT_EQ(result->get_header_value("Content-Type"), "text/plain; charset=gbk");
  const std::string& bytes = result->body;
  EXPECT_FALSE(text::IsValidUtf8(bytes));  // CP936, not UTF-8
  const std::string utf8 = text::Cp936ToUtf8(bytes);
  EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos);  // every byte pair decodes
  // Converting back yields the identical bytes, so decoding this file loses nothing.
  EXPECT_EQ(text::Utf8ToCp936(utf8), bytes);
  // Entries are separated by '|'.
  EXPECT_THAT(utf8, HasSubstr("二手|"));
  EXPECT_THAT(utf8, HasSubstr("|a货|"));
  // The list is one line with no line breaks.
  EXPECT_EQ(utf8.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(Get("/keywords/guolv.txt", "pub")->status, 404);
}

}  // namespace
}  // namespace corvane::sim::testing
