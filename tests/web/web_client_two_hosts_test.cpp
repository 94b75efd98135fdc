// WebClient against a fake platform of two hosts on one loopback port (pub.test.localhost,
// the publisher, and evil.test.localhost), with answer header lines written raw: which
// answers may set the session's cookies, and what of the session may leave the publisher.
#include <gtest/gtest.h>

#include <map>

#include "support/raw_answer_server.h"
#include "web/web_client.h"

namespace corvane::web {
namespace {

using corvane::testing::HeadValue;
using corvane::testing::RawAnswer;
using corvane::testing::RawAnswerServer;
using corvane::testing::RawHttpAnswer;

const std::string kPub = "pub.test.localhost";
const std::string kEvil = "evil.test.localhost";
const std::string kSession = "cookie2=s; _tb_token_=t";

std::string AsText(const platform::Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// "host /path" of a request head, the host without its port.
std::string RouteOf(const std::string& head) {
  const std::string target =
      head.substr(head.find(' ') + 1, head.find(" HTTP/") - head.find(' ') - 1);
  std::string host = HeadValue(head, "Host");
  host = host.substr(0, host.find(':'));
  return host + " " + target.substr(0, target.find('?'));
}

// Routes answered by the two hosts; what is not routed gets a 404.
class TwoHosts {
 public:
  TwoHosts()
      : server_([this](const std::string& head) {
          std::lock_guard lock(mutex_);
          const auto route = routes_.find(RouteOf(head));
          return route == routes_.end() ? RawHttpAnswer(404, {}, "none") : route->second;
        }) {}

  void Route(const std::string& route, RawAnswer answer) {
    std::lock_guard lock(mutex_);
    routes_[route] = std::move(answer);
  }
  std::string Url(const std::string& host, const std::string& target) const {
    return server_.Url(host, target);
  }
  std::vector<std::string> HeadsFor(const std::string& host) const {
    std::vector<std::string> heads;
    for (const std::string& head : server_.Heads()) {
      if (RouteOf(head).starts_with(host + " ")) heads.push_back(head);
    }
    return heads;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, RawAnswer> routes_;
  RawAnswerServer server_;
};

TEST(WebClientTwoHosts, OnlyThePublishersOwnAnswersSetTheSessionsCookies) {
  TwoHosts hosts;
  RawAnswerServer otherPort([](const std::string&) {
    return RawHttpAnswer(200, {"Set-Cookie: cookie2=hijacked"}, "other port");
  });
  const struct {
    const char* name;
    std::map<std::string, RawAnswer> routes;
    std::string body;
    std::string cookies;
  } cases[] = {
      {"a cookie of the publisher's answer",
       {{kPub + " /p", RawHttpAnswer(200, {"Set-Cookie: a=1; Path=/"})}},
       "ok",
       "a=1; " + kSession},
      {"a session renewed on a redirect within the host",
       {{kPub + " /p", RawHttpAnswer(302, {"Location: /q", "Set-Cookie: cookie2=renewed; Path=/"})},
        {kPub + " /q", RawHttpAnswer(200, {"Set-Cookie: b=2"})}},
       "ok",
       "cookie2=renewed; b=2; _tb_token_=t"},
      {"a redirect to another host, which would set the session's cookies",
       {{kPub + " /p", RawHttpAnswer(302, {"Location: " + hosts.Url(kEvil, "/steal")})},
        {kEvil + " /steal",
         RawHttpAnswer(200, {"Set-Cookie: cookie2=hijacked", "Set-Cookie: _tb_token_=hijacked"})}},
       "",
       kSession},
      {"a redirect to another port of the host",
       {{kPub + " /p", RawHttpAnswer(302, {"Location: " + otherPort.Url(kPub, "/p")})}},
       "",
       kSession},
      {"a Domain attribute of another host, and one covering the publisher",
       {{kPub + " /p", RawHttpAnswer(200, {"Set-Cookie: x=1; Domain=evil.test.localhost",
                                           "Set-Cookie: y=1; Path=/; Domain=.TEST.localhost",
                                           "Set-Cookie: z=1; Domain=st.localhost"})}},
       "ok",
       "y=1; " + kSession},
      {"\"Set-Cookie:\" inside another header's value",
       {{kPub + " /p", RawHttpAnswer(200, {"X-Debug: was Set-Cookie: cookie2=hijacked;"})}},
       "ok",
       kSession},
      {"a Set-Cookie name in lower case",
       {{kPub + " /p", RawHttpAnswer(200, {"set-cookie: cookie2=renewed; path=/"})}},
       "ok",
       "cookie2=renewed; _tb_token_=t"},
      {"a value holding a bare CR, and other characters no cookie holds",
       {{kPub + " /p",
         RawHttpAnswer(200, {"Set-Cookie: bad=x\ry; Path=/", "Set-Cookie: q=\"a\"b\"",
                             "Set-Cookie: c=1,2", "Set-Cookie: s=a b", "Set-Cookie: a=1"})}},
       "ok",
       "a=1; " + kSession},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [route, answer] : c.routes) hosts.Route(route, answer);
    const WebClient client;
    std::string cookies = kSession;
    EXPECT_EQ(AsText(client.HttpGet(hosts.Url(kPub, "/p?_tb_token_=t"), &cookies)), c.body);
    EXPECT_EQ(cookies, c.cookies);
    // Nothing of the session, not even the request, reached another host or port.
    EXPECT_TRUE(hosts.HeadsFor(kEvil).empty());
    EXPECT_TRUE(otherPort.Heads().empty());

    // The session goes on: the next request carries the cookies as they now are.
    hosts.Route(kPub + " /next", RawHttpAnswer(200, {}));
    client.HttpGet(hosts.Url(kPub, "/next"), &cookies);
    EXPECT_EQ(HeadValue(hosts.HeadsFor(kPub).back(), "Cookie"), c.cookies);
    for (const auto& [route, answer] : c.routes) hosts.Route(route, RawHttpAnswer(404, {}));
  }
}

// A cookie text given with an entry that no header line can carry (a cookie file's line with
// a bare CR): the entry is left out and the rest of the session is sent.
TEST(WebClientTwoHosts, LeavesOutACookieEntryThatNoHeaderCanCarry) {
  TwoHosts hosts;
  hosts.Route(kPub + " /p", RawHttpAnswer(200, {}));
  const WebClient client;
  std::string cookies = "cookie2=s; bad=x\ry; _tb_token_=t; nul=a" + std::string(1, '\0') + "b";
  client.HttpGet(hosts.Url(kPub, "/p"), &cookies);
  ASSERT_EQ(hosts.HeadsFor(kPub).size(), 1u);
  EXPECT_EQ(HeadValue(hosts.HeadsFor(kPub)[0], "Cookie"), kSession);
  EXPECT_EQ(cookies, kSession);
}

}  // namespace
}  // namespace corvane::web
