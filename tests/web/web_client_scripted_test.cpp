// WebClient against a scripted transport: the calls it makes on the request object, and what
// it does with the scripted answer.
#include <gtest/gtest.h>

#include <climits>

#include "web/web_client.h"

namespace corvane::web {
namespace {

using platform::Bytes;

// What the scripted request object answers, and the log of every call made on it.
struct Script {
  // False makes CreateRequest return null, the case in which the client must touch none of its
  // outputs.
  bool canCreate = true;
  // Decides whether Send succeeds, and with it whether any body, headers or status are visible.
  bool sendSucceeds = true;
  std::string body;
  std::string responseHeaders;
  // The calls logged on request objects, as text and in order; transfer limits go to limits
  // instead.
  std::vector<std::string> calls;
  std::vector<platform::TransferLimits> limits;  // of each request, kept apart from the calls
};

// Logs its calls into the shared Script and answers only after a successful Send, so a failed send
// leaves the body, headers, status and answer heads empty.
class ScriptedRequest final : public platform::HttpRequestObject {
 public:
  explicit ScriptedRequest(Script& script) : script_(script) {}
  void SetTransferLimits(const platform::TransferLimits& limits) override {
    script_.limits.push_back(limits);
  }
  bool SetTimeouts(int resolve, int connect, int send, int receive) override {
    Log("SetTimeouts " + std::to_string(resolve) + " " + std::to_string(connect) + " " +
        std::to_string(send) + " " + std::to_string(receive));
    return true;
  }
  bool SetProxy(const std::string& server) override {
    Log("SetProxy " + server);
    return true;
  }
  bool SetProxyCredentials(const std::string& user, const std::string& password,
                           int flags) override {
    Log("SetProxyCredentials " + user + " " + password + " " + std::to_string(flags));
    return true;
  }
  bool Open(const std::string& method, const std::string& url) override {
    Log("Open " + method + " " + url);
    url_ = url;
    return true;
  }
  void DisableRedirects() override { Log("DisableRedirects"); }
  // Returns false for an empty name, so a line with no colon still reaches the object and is
  // refused there.
  bool SetRequestHeader(const std::string& name, const std::string& value) override {
    Log("SetRequestHeader " + name + "|" + value);
    return !name.empty();
  }
  bool Send(const Bytes& body) override {
    // The body is logged as text, so a GET or an empty POST shows as Send with a trailing blank.
    Log("Send " + std::string(body.begin(), body.end()));
    sent_ = script_.sendSucceeds;
    return sent_;
  }
  Bytes ResponseBody() const override {
    return sent_ ? Bytes(script_.body.begin(), script_.body.end()) : Bytes{};
  }
  std::string AllResponseHeaders() const override {
    return sent_ ? script_.responseHeaders : std::string{};
  }
  int Status() const override { return sent_ ? 200 : 0; }
  std::vector<platform::AnswerHead> AnswerHeads() const override {
    if (!sent_) return {};
    // One answer head for the opened URL, with status 200 and the scripted header text.
    return {{url_, 200, script_.responseHeaders}};
  }

 private:
  void Log(std::string call) { script_.calls.push_back(std::move(call)); }
  Script& script_;
  std::string url_;
  bool sent_ = false;
};

class ScriptedTransport final : public platform::HttpTransport {
 public:
  explicit ScriptedTransport(Script& script) : script_(script) {}
  // Each request gets a fresh object sharing the same Script, so the calls of successive requests
  // pile up until a test clears them.
  std::unique_ptr<platform::HttpRequestObject> CreateRequest() override {
    if (!script_.canCreate) return nullptr;
    return std::make_unique<ScriptedRequest>(script_);
  }

 private:
  Script& script_;
};

const std::string kUrl = "http://pub.test/items/search.json?q=x";
const std::string kUserAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
// The five default lines joined by CRLF, with no trailing CRLF: what the client writes back into
// an empty caller header string.
const std::string kDefaultHeaderText = "Accept: */*\r\nReferer: " + kUrl +
                                       "\r\nAccept-Language: zh-cn\r\nUser-Agent: " + kUserAgent +
                                       "\r\nContent-Type: application/x-www-form-urlencoded";

// The same defaults as SetRequestHeader calls; Referer carries the given URL.
std::vector<std::string> DefaultHeaderCalls(const std::string& url) {
  return {"SetRequestHeader Accept|*/*", "SetRequestHeader Referer|" + url,
          "SetRequestHeader Accept-Language|zh-cn", "SetRequestHeader User-Agent|" + kUserAgent,
          "SetRequestHeader Content-Type|application/x-www-form-urlencoded"};
}

class WebClientScripted : public ::testing::Test {
 protected:
  // Keeps the call order; the prefix SetProxy also matches SetProxyCredentials, which the
  // credential cases rely on.
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& call : script_.calls) {
      if (call.starts_with(prefix)) found.push_back(call);
    }
    return found;
  }

  Script script_;
  // script_ is declared first, so it is built before the transport that holds a reference to it
  // and destroyed after it.
  WebClient client_{std::make_shared<ScriptedTransport>(script_)};
};

TEST_F(WebClientScripted, DrivesTheRequestObjectStepByStep) {
  std::string cookies = "a=1";
  std::string extra;
  client_.HttpGet(kUrl, &cookies, nullptr, &extra, nullptr, /*noRedirect=*/true, "proxy:8080",
                  /*timeout=*/1, "user", "pw", /*proxyFlags=*/0);
  // Timeouts, proxy and credentials are set before Open; DisableRedirects and the headers come
  // after it, and Send comes last with an empty GET body. A timeout of 1 becomes 1000 ms in each
  // of the four phases.
  std::vector<std::string> expected = {"SetTimeouts 1000 1000 1000 1000",
                                       "SetProxy proxy:8080",
                                       "SetProxyCredentials user pw 0",
                                       "Open GET " + kUrl,
                                       "DisableRedirects",
                                       "SetRequestHeader Cookie|a=1"};
  for (const auto& call : DefaultHeaderCalls(kUrl)) expected.push_back(call);
  expected.push_back("Send ");
  EXPECT_EQ(script_.calls, expected);
  // The empty caller header string comes back filled with the defaults.
  EXPECT_EQ(extra, kDefaultHeaderText);
}

// The reported search call sends exactly what the plain one sends, and tells how it went.
TEST_F(WebClientScripted, TheReportedCallSendsTheSameRequestAndSaysHowItWent) {
  std::string plainCookies = "s=1";
  // A Set-Cookie line makes both calls merge cookies, so equal cookie strings afterwards show the
  // same merge.
  script_.responseHeaders = "Retry-After: 3\r\nSet-Cookie: t=2";
  client_.HttpGet(kUrl, &plainCookies);
  const std::vector<std::string> plainCalls = script_.calls;
  script_.calls.clear();
  std::string cookies = "s=1";
  RequestReport report;
  client_.HttpGetReported(kUrl, &cookies, report);
  // The calls must be identical, defaults and Send included.
  EXPECT_EQ(script_.calls, plainCalls);
  EXPECT_EQ(cookies, plainCookies);
  EXPECT_EQ(report.failure, platform::TransferFailure::kNone);
  EXPECT_EQ(report.status, 200);
  EXPECT_EQ(report.headers, script_.responseHeaders);

  // From here the object fails, first at Send and then at creation.
  script_.sendSucceeds = false;
  client_.HttpGetReported(kUrl, &cookies, report);
  EXPECT_EQ(report.failure, platform::TransferFailure::kUnknown);  // the object cannot tell
  EXPECT_EQ(report.status, 0);
  script_.canCreate = false;
  // A stale status of 7 must be overwritten with 0 even when no request object exists.
  report.status = 7;
  client_.HttpGetReported(kUrl, &cookies, report);
  EXPECT_EQ(report.failure, platform::TransferFailure::kUnknown);
  EXPECT_EQ(report.status, 0);
}

TEST_F(WebClientScripted, TheSearchCallSendsDefaultsWithoutLimitsOrProxy) {
  std::string sessionCookies = "s=1";
  client_.HttpGet(kUrl, &sessionCookies);
  // A timeout of 0 still sets all four timeouts to zero, and without a proxy no proxy call is
  // made.
  std::vector<std::string> expected = {"SetTimeouts 0 0 0 0", "Open GET " + kUrl,
                                       "SetRequestHeader Cookie|s=1"};
  for (const auto& call : DefaultHeaderCalls(kUrl)) expected.push_back(call);
  expected.push_back("Send ");
  EXPECT_EQ(script_.calls, expected);
}

TEST_F(WebClientScripted, MapsTheTimeoutToMilliseconds) {
  // -1 leaves the transport's timeouts unset; 0 and 1 scale by 1000; 2 and above are capped at
  // 15000, INT_MAX included; other negatives scale by 1000, except INT_MIN, whose expected text is
  // INT_MIN itself.
  const std::pair<int, std::string> cases[] = {
      {-1, ""},  // the transport's own limits
      {0, "SetTimeouts 0 0 0 0"},
      {1, "SetTimeouts 1000 1000 1000 1000"},
      {2, "SetTimeouts 15000 15000 15000 15000"},
      {5, "SetTimeouts 15000 15000 15000 15000"},
      {INT_MAX, "SetTimeouts 15000 15000 15000 15000"},
      {-3, "SetTimeouts -3000 -3000 -3000 -3000"},  // refused by the object
      {INT_MIN, "SetTimeouts " + std::to_string(INT_MIN) + " " + std::to_string(INT_MIN) + " " +
                    std::to_string(INT_MIN) + " " + std::to_string(INT_MIN)},
  };
  for (const auto& [timeout, call] : cases) {
    // Clearing the log for each case leaves only this request's SetTimeouts call to compare.
    script_.calls.clear();
    client_.HttpGet(kUrl, nullptr, nullptr, nullptr, nullptr, false, {}, timeout);
    const auto calls = CallsStartingWith("SetTimeouts");
    EXPECT_EQ(calls, call.empty() ? std::vector<std::string>{} : std::vector<std::string>{call})
        << "timeout " << timeout;
  }
}

TEST_F(WebClientScripted, UsesCredentialsOnlyWithAProxy) {
  const struct {
    std::string proxy, user;
    int flags;
    std::vector<std::string> calls;
  } cases[] = {
      {"", "user", 1, {}},
      {"p:1", "", 1, {"SetProxy p:1"}},
      {"p:1", "user", 1, {"SetProxy p:1", "SetProxyCredentials user pw 1"}},
  };
  // An empty proxy drops the credentials; an empty user still sets the proxy but no credentials.
  for (const auto& c : cases) {
    script_.calls.clear();
    client_.HttpGet(kUrl, nullptr, nullptr, nullptr, nullptr, false, c.proxy, 0, c.user, "pw",
                    c.flags);
    EXPECT_EQ(CallsStartingWith("SetProxy"), c.calls) << c.proxy << "/" << c.user;
  }
  script_.calls.clear();
  // HttpPost takes the body text second and a bytes argument before the proxy; the flags are left
  // out to test their default.
  client_.HttpPost(kUrl, {}, nullptr, nullptr, nullptr, nullptr, false, {}, "p:1", 0, "u", "pw");
  EXPECT_EQ(CallsStartingWith("SetProxyCredentials"),
            std::vector<std::string>{"SetProxyCredentials u pw 1"})
      << "flags default to 1: credentials for the proxy";
}

// Defaults missing from the caller's text are appended after it in a fixed order, each preceded by
// CRLF; those already present are skipped.
TEST_F(WebClientScripted, CompletesTheCallersHeaderLines) {
  const std::string ua = "User-Agent: " + kUserAgent;
  const std::string form = "Content-Type: application/x-www-form-urlencoded";
  const struct {
    std::string given;
    std::string completed;
  } cases[] = {
      {"", kDefaultHeaderText},
      // The markers are searched case-sensitively: a lower-case Accept line gets a second one.
      {"accept: text/html", "accept: text/html\r\nAccept: */*\r\nReferer: " + kUrl +
                                "\r\nAccept-Language: zh-cn\r\n" + ua + "\r\n" + form},
      // "Accept-Encoding:" does not contain "Accept:".
      {"Accept-Encoding: gzip", "Accept-Encoding: gzip\r\nAccept: */*\r\nReferer: " + kUrl +
                                    "\r\nAccept-Language: zh-cn\r\n" + ua + "\r\n" + form},
      // A caller's own line replaces the default, wherever it stands.
      {"X: 1\r\nReferer: http://r/\r\nUser-Agent: me",
       "X: 1\r\nReferer: http://r/\r\nUser-Agent: me\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n" +
           form},
  };
  for (const auto& c : cases) {
    std::string headers = c.given;
    client_.HttpGet(kUrl, nullptr, nullptr, &headers);
    // The caller's string is rewritten in place with the completed text.
    EXPECT_EQ(headers, c.completed) << c.given;
  }
}

TEST_F(WebClientScripted, SetsEachNonEmptyLineAsOneHeader) {
  std::string headers = "accept: text/html\r\n\r\nno colon here\r\nX-Wide: \xA1\xA1v \xA1\xA1";
  // The empty line between CRLFs sets nothing, the line without a colon sets an empty name and
  // value, and the X-Wide value is trimmed as in the HeaderLine test below; the defaults follow
  // the caller's lines.
  client_.HttpGet(kUrl, nullptr, nullptr, &headers);
  std::vector<std::string> expected = {"SetRequestHeader accept|text/html",
                                       "SetRequestHeader |",  // refused by the object
                                       "SetRequestHeader X-Wide|v"};
  const auto defaults = DefaultHeaderCalls(kUrl);
  expected.insert(expected.end(), defaults.begin(), defaults.end());
  EXPECT_EQ(CallsStartingWith("SetRequestHeader"), expected);

  // Only a text holding every marker stays one line; it is then set as one header.
  script_.calls.clear();
  std::string oneLine = "Accept:Referer:Accept-Language:User-Agent:Content-Type:";
  // Holding all five markers, this text gets no default appended and is split only at its first
  // colon.
  client_.HttpGet(kUrl, nullptr, nullptr, &oneLine);
  EXPECT_EQ(CallsStartingWith("SetRequestHeader"),
            std::vector<std::string>{
                "SetRequestHeader Accept|Referer:Accept-Language:User-Agent:Content-Type:"});
}

TEST_F(WebClientScripted, PostSendsTheBytesOrElseTheTextAsUtf8) {
  client_.HttpPost(kUrl, "text");
  // When bytes are given, they are sent instead of the text.
  client_.HttpPost(kUrl, "text", nullptr, nullptr, nullptr, nullptr, false, Bytes{'b', 'i', 'n'});
  client_.HttpPost(kUrl, "\xC1\xAC");  // 连 in CP936
  // With neither text nor bytes the body is empty.
  client_.HttpPost(kUrl);
  EXPECT_EQ(CallsStartingWith("Send"),
            (std::vector<std::string>{"Send text", "Send bin", "Send 连", "Send "}));
  // Only the method in the Open call changes; front is the first of the four POSTs.
  EXPECT_EQ(CallsStartingWith("Open").front(), "Open POST " + kUrl);
}

TEST_F(WebClientScripted, HandsBackHeadersLocationAndCookies) {
  script_.body = "answer";
  script_.responseHeaders =
      "Content-Type: text/html\r\n"
      "Set-Cookie: a=1; Path=/\r\n"
      "Location: http://first/\r\n"
      "Set-Cookie: b=2; HttpOnly\r\n"
      "Content-Location: http://last/";
  // a=0 is an old value that the answer's a=1 must replace.
  std::string cookies = "c=3; a=0";
  std::string received;
  std::string location = "unchanged";
  std::string responseHeaders = "old";
  const Bytes body = client_.HttpGet(kUrl, &cookies, &received, nullptr, &location, false, {}, 0,
                                     {}, {}, 1, &responseHeaders);
  EXPECT_EQ(std::string(body.begin(), body.end()), "answer");
  EXPECT_EQ(responseHeaders, script_.responseHeaders);
  EXPECT_EQ(location, "http://last/") << "the last line holding \"Location:\" counts";
  // Received pairs follow the order of the Set-Cookie lines, and the other lines between them are
  // skipped.
  EXPECT_EQ(received, "a=1;b=2;");
  // The new pairs come first in received order, then the old ones that were not replaced: c=3.
  EXPECT_EQ(cookies, "a=1; b=2; c=3");
}

TEST_F(WebClientScripted, AppendsToTheReceivedCookiesOfEarlierRequests) {
  script_.responseHeaders = "Set-Cookie: n=2; Path=/";
  // Starting from empty cookies shows that pairs received by earlier requests, here m=1, join the
  // cookie string too.
  std::string cookies;
  std::string received = "m=1;";
  client_.HttpGet(kUrl, &cookies, &received);
  EXPECT_EQ(received, "m=1;n=2;");
  EXPECT_EQ(cookies, "m=1; n=2");
}

// A line without attributes gives its whole pair; an empty Set-Cookie line and a header of
// another name set nothing, not even an empty entry.
TEST_F(WebClientScripted, TakesTheWholePairOfASetCookieLineWithoutAttributes) {
  script_.responseHeaders = "Set-Cookie: plain=v\r\nSet-Cookie:\r\nSet-Cookie2: odd=1";
  std::string cookies = "old=1";
  std::string received;
  client_.HttpGet(kUrl, &cookies, &received);
  EXPECT_EQ(received, "plain=v;");
  // The pair goes before the old cookie, as received pairs lead in the other merges too.
  EXPECT_EQ(cookies, "plain=v; old=1");
}

TEST_F(WebClientScripted, LeavesLocationAloneWithoutALocationLine) {
  script_.responseHeaders = "Content-Type: text/plain";
  std::string location = "before";
  client_.HttpGet(kUrl, nullptr, nullptr, nullptr, &location);
  // Without a Location or Content-Location line the caller's value stays as it was.
  EXPECT_EQ(location, "before");
}

TEST_F(WebClientScripted, AFailedSendStillNormalisesTheCookies) {
  script_.sendSucceeds = false;
  // The scripted Set-Cookie line is never seen, since the headers are hidden after a failed send.
  script_.responseHeaders = "Set-Cookie: never=1; Path=/";
  std::string cookies = "a=1;  b=2; x=deleted; a=1";
  std::string received = "r = 1;";
  std::string location = "kept";
  std::string responseHeaders = "old";
  const Bytes body = client_.HttpGet(kUrl, &cookies, &received, nullptr, &location, false, {}, 0,
                                     {}, {}, 1, &responseHeaders);
  EXPECT_TRUE(body.empty());
  EXPECT_EQ(responseHeaders, "");
  EXPECT_EQ(location, "kept");
  EXPECT_EQ(received, "r=1;");
  // The merge still runs: r=1 from the received text leads, the second a=1 and the x=deleted entry
  // are dropped, and the double blank goes.
  EXPECT_EQ(cookies, "r=1; a=1; b=2");
}

TEST_F(WebClientScripted, WithoutARequestObjectNothingIsTouched) {
  script_.canCreate = false;
  std::string cookies = "a=1;  b=2";
  std::string received = "r = 1";
  std::string headers = "X: 1";
  std::string location = "loc";
  std::string responseHeaders = "old";
  // Every output holds a value that the merge or header completion would change, so any touch
  // would show.
  EXPECT_TRUE(client_
                  .HttpGet(kUrl, &cookies, &received, &headers, &location, false, "p:1", 1, "u",
                           "pw", 1, &responseHeaders)
                  .empty());
  EXPECT_TRUE(client_
                  .HttpPost(kUrl, "body", &cookies, &received, &headers, &location, false, {},
                            "p:1", 1, "u", "pw", 1, &responseHeaders)
                  .empty());
  EXPECT_EQ(cookies, "a=1;  b=2");
  EXPECT_EQ(received, "r = 1");
  EXPECT_EQ(headers, "X: 1");
  EXPECT_EQ(location, "loc");
  EXPECT_EQ(responseHeaders, "old");
  // Without a request object not even the timeouts or the proxy are set.
  EXPECT_TRUE(script_.calls.empty());
}

TEST(WebClientHeaderLine, SplitsAtTheFirstColonAndTrims) {
  const struct {
    std::string line, name, value;
  } cases[] = {
      {"Name: value", "Name", "value"},
      {" Location : http://h:80/p ", "Location", "http://h:80/p"},
      {"Name:", "Name", ""},
      {"no colon", "", ""},
      {"\tName:\tv\r", "\tName", "\tv\r"},  // only blanks and full-width spaces are trimmed
      {"\xA1\xA1N\xA1\xA1:\xA1\xA1v", "N", "v"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WebClient::HeaderLineName(c.line), c.name) << c.line;
    EXPECT_EQ(WebClient::HeaderLineValue(c.line), c.value) << c.line;
  }
}

// A client given a source of its stall limit asks it for every request, so a setting changed
// between two requests holds for the second; the other limits stay the client's own.
TEST_F(WebClientScripted, TakesTheStallLimitOfTheMomentForEachRequest) {
  platform::StopSignal stop;
  std::chrono::milliseconds current{60000};
  // The constructor's stall limit of 1 ms is never used: the source's answer replaces it on each
  // request, while stop and maxBodyBytes stay as the constructor gave them.
  const WebClient client(std::make_shared<ScriptedTransport>(script_),
                         platform::TransferLimits{&stop, std::chrono::milliseconds(1), 4096},
                         [&current] { return current; });
  client.HttpGet(kUrl);
  current = std::chrono::milliseconds(7000);
  client.HttpGet(kUrl);
  // A client made with limits of its own keeps them.
  client.WithLimits(platform::TransferLimits{nullptr, std::chrono::milliseconds(30), 16})
      .HttpGet(kUrl);
  ASSERT_EQ(script_.limits.size(), 3u);
  EXPECT_EQ(script_.limits[0].stallLimit, std::chrono::milliseconds(60000));
  EXPECT_EQ(script_.limits[1].stallLimit, std::chrono::milliseconds(7000));
  EXPECT_EQ(script_.limits[1].stop, &stop);
  EXPECT_EQ(script_.limits[1].maxBodyBytes, 4096u);
  EXPECT_EQ(script_.limits[2].stallLimit, std::chrono::milliseconds(30));
  EXPECT_EQ(script_.limits[2].stop, nullptr);
  EXPECT_EQ(script_.limits[2].maxBodyBytes, 16u);
}

}  // namespace
}  // namespace corvane::web
