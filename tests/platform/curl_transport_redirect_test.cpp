// The libcurl transport's redirects, followed hop by hop: what each hop carries, which
// answers are handed back, when a redirect is not followed; and the stall guard against an
// answer that trickles in. Loopback only: names under .localhost resolve to 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/http_transport.h"
#include "platform/url_site.h"
#include "support/raw_answer_server.h"

namespace corvane::platform {
namespace {

using corvane::testing::HeadValue;
using corvane::testing::RawAnswer;
using corvane::testing::RawAnswerServer;
using corvane::testing::RawHttpAnswer;
using std::chrono::milliseconds;

// Both names reach the same loopback server; the redirect server below tells them apart only by
// the Host header.
const std::string kPub = "pub.test.localhost";
const std::string kEvil = "evil.test.localhost";

// SiteOf lowercases scheme and host, drops user info, path and query, fills in the scheme's
// default port, and gives nullopt for a non-HTTP scheme, a non-URL or a port above 65535.
TEST(UrlSite, IsSchemeHostAndPort) {
  const struct {
    std::string url;
    std::optional<UrlSite> site;
  } cases[] = {
      {"http://Pub.Test.localhost/p?q=1", UrlSite{"http", "pub.test.localhost", 80}},
      {"https://h:8443/", UrlSite{"https", "h", 8443}},
      {"HTTPS://h/", UrlSite{"https", "h", 443}},
      {"http://user:pw@h:81/", UrlSite{"http", "h", 81}},
      {"http://h/q="
       "\xC1\xAC",
       UrlSite{"http", "h", 80}},  // CP936 text in the URL
      {"ftp://h/", std::nullopt},
      {"no url", std::nullopt},
      {"http://h:99999/", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SiteOf(c.url), c.site) << c.url;
  // SiteOfHost takes a bare host with an optional port, assumes http on port 80 when none is
  // given, and refuses anything that carries a path.
  EXPECT_EQ(SiteOfHost("pub.alimama.com"), (UrlSite{"http", "pub.alimama.com", 80}));
  EXPECT_EQ(SiteOfHost("h:8080"), (UrlSite{"http", "h", 8080}));
  EXPECT_EQ(SiteOfHost("h/path"), std::nullopt);
}

TEST(UrlSite, ARedirectStaysOnItsSiteOnlyOnTheSameHostAndPortOrMadeSecure) {
  const struct {
    std::string from, to;
    bool stays;
  } cases[] = {
      {"http://h/a", "http://h/b", true},        {"http://h/a", "http://H:80/b", true},
      {"http://h/a", "https://h/b", true},   // made secure
      {"https://h/a", "http://h/b", false},  // stepped down to plain text
      {"http://h:8080/a", "https://h/b", false}, {"http://h/a", "http://h:81/b", false},
      {"http://h/a", "http://evil/b", false},    {"http://h/a", "http://x.h/b", false},
  };
  for (const auto& c : cases) {
    // Every URL in the table parses, so dereferencing SiteOf's result is sound here.
    EXPECT_EQ(StaysOnSite(*SiteOf(c.from), *SiteOf(c.to)), c.stays) << c.from << " -> " << c.to;
  }
}

// A transport request to `url` with the headers a session's request carries.
std::unique_ptr<HttpRequestObject> SessionRequest(const std::string& url) {
  // Cookie, Referer and X-Secret stand in for a session's own headers; the redirect test checks
  // where they go.
  auto request = CurlTransport()->CreateRequest();
  // Throwing turns a request that cannot be made or opened into a test failure instead of a null
  // dereference.
  if (!request || !request->Open("GET", url)) throw std::runtime_error("cannot open " + url);
  request->SetRequestHeader("Cookie", "cookie2=s");
  request->SetRequestHeader("Referer", url);
  request->SetRequestHeader("X-Secret", "1");
  return request;
}

TEST(CurlTransportRedirects, CarryTheRequestsHeadersOnlyOnItsSite) {
  std::string evilUrl;
  RawAnswerServer server([&](const std::string& head) {
    // Any request to the evil host gets the final answer; /p redirects to /q on the same host, and
    // any other path there redirects to evilUrl.
    if (HeadValue(head, "Host").starts_with(kEvil))
      return RawHttpAnswer(200, {"X-Evil: 1"}, "evil");
    if (head.starts_with("GET /p ")) return RawHttpAnswer(302, {"Location: /q"});
    return RawHttpAnswer(302, {"Location: " + evilUrl});
  });
  // The URL needs the server's port, so it is filled in after the server is built; the handler
  // captured it by reference and sees the filled value.
  evilUrl = server.Url(kEvil, "/e");

  // Followed where nothing keeps it on the site: the hop to the other host carries none of
  // the request's own headers.
  auto request = SessionRequest(server.Url(kPub, "/p"));
  ASSERT_TRUE(request->Send({}));
  EXPECT_EQ(request->Status(), 200);
  // The header text is that of the last hop only, with no status line, so it starts with the evil
  // host's own header.
  EXPECT_EQ(request->AllResponseHeaders().find("X-Evil: 1"), 0u);
  // One head per hop, in order: /p (302), /q (302), then the answer from the evil host.
  const std::vector<AnswerHead> answers = request->AnswerHeads();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].url, server.Url(kPub, "/p"));
  EXPECT_EQ(answers[0].status, 302);
  EXPECT_EQ(answers[1].url, server.Url(kPub, "/q"));
  EXPECT_EQ(answers[2].url, evilUrl);
  const std::vector<std::string> heads = server.Heads();
  ASSERT_EQ(heads.size(), 3u);
  // The hop to /q on the same host still carries all three headers; the hop to the other host
  // carries none of them.
  for (const char* name : {"Cookie", "Referer", "X-Secret"}) {
    EXPECT_NE(HeadValue(heads[1], name), "") << name << " on the same host";
    EXPECT_EQ(HeadValue(heads[2], name), "") << name << " on the other host";
  }
}

TEST(CurlTransportRedirects, EndWhereTheLimitsKeepThemOnTheSite) {
  // A second server, reached by the same host name on another port, to show that a port change
  // leaves the site.
  RawAnswerServer otherPort([](const std::string&) { return RawHttpAnswer(200, {}); });
  std::string away;
  RawAnswerServer server([&](const std::string& head) {
    if (head.starts_with("GET /p ")) return RawHttpAnswer(302, {"Location: /q", "X-Hop: 1"});
    return RawHttpAnswer(302, {"Location: " + away});
  });
  // Three ways off the site: another host name, the same name on another port, and the same server
  // reached by its IP address instead of its name.
  for (const std::string& target : {server.Url(kEvil, "/e"), otherPort.Url(kPub, "/e"),
                                    "http://127.0.0.1:" + std::to_string(server.port()) + "/e"}) {
    SCOPED_TRACE(target);
    away = target;
    // The server keeps the heads of every loop pass, so only those added during this pass are
    // counted.
    const std::size_t before = server.Heads().size();
    auto request = SessionRequest(server.Url(kPub, "/p"));
    TransferLimits limits;
    // With this limit the transport stops before taking the hop off the site, and Send fails with
    // kRedirectedAway.
    limits.redirectsStayOnSite = true;
    request->SetTransferLimits(limits);
    EXPECT_FALSE(request->Send({}));
    EXPECT_TRUE(request->RedirectedAway());
    EXPECT_EQ(request->Failure(), TransferFailure::kRedirectedAway);
    EXPECT_TRUE(request->ResponseBody().empty());
    EXPECT_EQ(request->AllResponseHeaders(), "");
    // The answers of the site before the step away are still handed back.
    ASSERT_EQ(request->AnswerHeads().size(), 2u);
    EXPECT_NE(request->AnswerHeads()[0].headers.find("X-Hop: 1"), std::string::npos);
    // The server sees exactly two new requests, /p and /q, so the hop off the site is never sent.
    EXPECT_EQ(server.Heads().size(), before + 2);
    EXPECT_TRUE(otherPort.Heads().empty());
  }
}

TEST(CurlTransportRedirects, GiveUpOnALoop) {
  RawAnswerServer server(
      [](const std::string&) { return RawHttpAnswer(302, {"Location: /again"}); });
  auto request = SessionRequest(server.Url(kPub, "/again"));
  EXPECT_FALSE(request->Send({}));
  EXPECT_FALSE(request->RedirectedAway());
  EXPECT_EQ(request->Failure(), TransferFailure::kTooManyRedirects);
  // The redirect limit is ten, and the loop never leaves the site, so RedirectedAway stays false
  // and the failure is the count.
  EXPECT_EQ(server.Heads().size(), 11u);  // the request and ten redirects
}

// The stall guard counts every byte that arrives, header bytes included; silence ends the
// transfer at the limit.
TEST(CurlTransportStallGuard, IsResetByEveryByteAndTripsOnSilence) {
  // One header line takes longer to arrive than the limit: libcurl hands on whole lines only.
  const std::string answer =
      RawHttpAnswer(200, {"X-Slow: " + std::string(60, 'd')}, "body").pieces[0];
  RawAnswer dripped{{}, milliseconds(30)};
  for (char c : answer) dripped.pieces.emplace_back(1, c);
  const struct {
    const char* name;
    RawAnswer raw;
    bool answered;
  } cases[] = {
      // Some 3.5 s of bytes, 30 ms apart, against a stall limit of 1 s.
      {"a header dripped a byte at a time", dripped, true},
      {"a header that stops half way", {{answer.substr(0, 20), ""}, milliseconds(3000)}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawAnswerServer server([&](const std::string&) { return c.raw; });
    auto request = CurlTransport(false)->CreateRequest();
    ASSERT_TRUE(request->Open("GET", server.Url(kPub, "/slow")));
    TransferLimits limits;
    limits.stallLimit = milliseconds(1000);
    request->SetTransferLimits(limits);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(request->Send({}), c.answered);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(request->Failure(), c.answered ? TransferFailure::kNone : TransferFailure::kStalled);
    if (c.answered) {
      const Bytes body = request->ResponseBody();
      EXPECT_EQ(std::string(body.begin(), body.end()), "body");
    } else {
      // Giving up under 2900 ms shows the transfer ended at the stall limit and did not wait out
      // the 3000 ms pause.
      EXPECT_LT(took, milliseconds(2900)) << "given up at the stall limit, not at the answer's end";
    }
  }
}

// A Send that gives no answer says why, so that a failed page can be named.
TEST(CurlTransportFailures, SayWhyNoAnswerCame) {
  // The head promises a 100-byte body and then closes, so any shorter body counts as cut short.
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n";
  const struct {
    const char* name;
    RawAnswer raw;
    std::size_t maxBodyBytes;
    TransferFailure failure;
  } cases[] = {
      {"an answer, even an error status", RawHttpAnswer(502, {}, "bad gateway"), 0,
       TransferFailure::kNone},
      {"a body cut short", {{head + "only ten b"}, {}}, 0, TransferFailure::kConnectionLost},
      {"a connection closed without an answer", {{}, {}}, 0, TransferFailure::kConnectionLost},
      {"a body past the cap", RawHttpAnswer(200, {}, std::string(4096, 'x')), 1024,
       TransferFailure::kTooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawAnswerServer server([&](const std::string&) { return c.raw; });
    auto request = CurlTransport(false)->CreateRequest();
    ASSERT_TRUE(request->Open("GET", server.Url(kPub, "/p")));
    TransferLimits limits;
    limits.maxBodyBytes = c.maxBodyBytes;
    request->SetTransferLimits(limits);
    // Send returns true exactly when there is no failure; a 502 is still an answer.
    EXPECT_EQ(request->Send({}), c.failure == TransferFailure::kNone);
    EXPECT_EQ(request->Failure(), c.failure);
  }

  corvane::testing::RefusingPort refusing;
  auto refused = CurlTransport(false)->CreateRequest();
  ASSERT_TRUE(refused->Open("GET", refusing.Url("/")));
  EXPECT_FALSE(refused->Send({}));
  EXPECT_EQ(refused->Failure(), TransferFailure::kNoConnection);

  StopSignal stop;
  // The stop is set before Send, and against the same refusing port the failure is kStopped rather
  // than kNoConnection.
  stop.Set();
  TransferLimits stopped;
  stopped.stop = &stop;
  refused->SetTransferLimits(stopped);
  ASSERT_TRUE(refused->Open("GET", refusing.Url("/")));
  EXPECT_FALSE(refused->Send({}));
  EXPECT_EQ(refused->Failure(), TransferFailure::kStopped);

  // A refused Open leaves the request with nothing to send, and the failure is kNotSent.
  EXPECT_FALSE(refused->Open("GET", "ftp://127.0.0.1/"));
  EXPECT_FALSE(refused->Send({}));
  EXPECT_EQ(refused->Failure(), TransferFailure::kNotSent);
}

}  // namespace
}  // namespace corvane::platform
