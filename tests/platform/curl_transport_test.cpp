// The libcurl transport against loopback servers: what goes on the wire, what comes back,
// limits, proxy, connection reuse.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/download.h"
#include "platform/http_transport.h"
#include "platform/wire_url.h"
#include "support/loopback.h"
#include "text/charset.h"

namespace corvane::platform {
namespace {

using corvane::testing::Gate;
using corvane::testing::LoopbackServer;
using corvane::testing::RawHeadRecorder;
using corvane::testing::RefusingPort;
using std::chrono::milliseconds;

std::string AsText(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Throws instead of returning null, so each test can use the request directly; reuse is passed
// through to CurlTransport.
std::unique_ptr<HttpRequestObject> NewRequest(bool reuse = true) {
  auto request = CurlTransport(reuse)->CreateRequest();
  if (!request) throw std::runtime_error("no request object");
  return request;
}

TEST(WireUrl, EscapesOnlyWhatAUrlCannotCarry) {
  // A query in CP936 bytes, the form the transport's callers hand it.
  const std::string cp936Dress = text::Utf8ToCp936("连衣裙");
  const struct {
    std::string url;
    std::string wire;
  } cases[] = {
      {"http://h/p?a=1&b=%41#f", "http://h/p?a=1&b=%41#f"},
      {"http://h/p?q=a b", "http://h/p?q=a%20b"},
      {"http://h/p?q=" + cp936Dress, "http://h/p?q=%E8%BF%9E%E8%A1%A3%E8%A3%99"},
      {"http://h/p?q=\"<>\\^`{|}", "http://h/p?q=%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {"http://h/p?q=\t\x7F", "http://h/p?q=%09%7F"},
      {"http://h/100%?x=~*'()!$+,;:@[]", "http://h/100%?x=~*'()!$+,;:@[]"},
  };
  // Escapes that already exist, such as %41 or a bare %, are left alone, as are the reserved marks
  // in the last case; space, quote, angle brackets, backslash, caret, backtick, braces, bar, tab
  // and DEL are escaped.
  for (const auto& c : cases) EXPECT_EQ(WireUrl(c.url), c.wire) << c.url;
}

TEST(CurlTransport, SendsTheRequestLineAndHeaderLinesExactlyAsSet) {
  RawHeadRecorder recorder;
  // The URL mixes CP936 text, a space, an existing escape and an empty value; the request line
  // checked below must show all of them.
  const std::string url = recorder.Url("/s?q=" + text::Utf8ToCp936("连衣裙") + " a&x=%41&y=");
  {
    auto request = NewRequest();
    ASSERT_TRUE(request->Open("GET", url));
    ASSERT_TRUE(request->SetRequestHeader("X-First", "1"));
    // Headers go out in the order they are set, and names differing only in case are not merged:
    // both "accept" and "Accept" are sent.
    ASSERT_TRUE(request->SetRequestHeader("accept", "text/html"));
    ASSERT_TRUE(request->SetRequestHeader("Accept", "*/*"));
    // An empty value goes out as "X-Empty:", with no space after the colon.
    ASSERT_TRUE(request->SetRequestHeader("X-Empty", ""));
    ASSERT_TRUE(request->SetRequestHeader("X-Text", text::Utf8ToCp936("裙子")));
    ASSERT_TRUE(request->Send({}));
    EXPECT_EQ(AsText(request->ResponseBody()), "ok");
  }
  {
    // A request with no headers set, to show what libcurl adds on its own.
    auto bare = NewRequest();
    ASSERT_TRUE(bare->Open("GET", recorder.Url("/bare")));
    ASSERT_TRUE(bare->Send({}));
  }
  const auto heads = recorder.Heads();
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(heads[0].substr(0, heads[0].find("\r\n")),
            "GET /s?q=%E8%BF%9E%E8%A1%A3%E8%A3%99%20a&x=%41&y= HTTP/1.1");
  EXPECT_EQ(
      recorder.HeaderLines(0),
      (std::vector<std::string>{"Host: 127.0.0.1:" + std::to_string(recorder.port()), "X-First: 1",
                                "accept: text/html", "Accept: */*", "X-Empty:", "X-Text: 裙子"}));
  // libcurl adds nothing of its own but Host: no Accept, no User-Agent.
  EXPECT_EQ(recorder.HeaderLines(1).size(), 1u);
}

TEST(CurlTransport, RefusesHeaderLinesThatWouldBreakTheRequest) {
  auto request = NewRequest();
  // Header lines are refused before Open, and after it for an empty name, a colon in the name, or
  // CR or LF in the name or value.
  EXPECT_FALSE(request->SetRequestHeader("X", "1")) << "before Open";
  // Port 1 is never contacted; only Open is needed for the header checks.
  ASSERT_TRUE(request->Open("GET", "http://127.0.0.1:1/"));
  EXPECT_FALSE(request->SetRequestHeader("", ""));
  EXPECT_FALSE(request->SetRequestHeader("X:Y", "1"));
  EXPECT_FALSE(request->SetRequestHeader("X", "1\r\nInjected: yes"));
  EXPECT_FALSE(request->SetRequestHeader("X\n", "1"));
}

TEST(CurlTransport, OpenRefusesWhatIsNoHttpUrl) {
  auto request = NewRequest();
  EXPECT_FALSE(request->Open("GET", "no url at all"));
  EXPECT_FALSE(request->Open("GET", "ftp://127.0.0.1/file"));
  EXPECT_FALSE(request->Open("BAD METHOD", "http://127.0.0.1/"));
  // After refused Opens the request has nothing to send, so Send fails.
  EXPECT_FALSE(request->Send({})) << "a refused Open leaves nothing to send";
}

class CurlTransportServer : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server_.server();
    // /from redirects to /to and carries a header and body of its own, so the tests can tell whose
    // answer is handed back.
    s.Get("/from", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-First", "yes");
      res.set_redirect("/to");
      res.set_content("moved", "text/plain");
    });
    s.Get("/to", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Final", "yes");
      res.set_header("X-Name", "连衣裙");  // UTF-8 on the wire
      res.set_content("final", "text/plain");
    });
    s.Get("/binary", [](const httplib::Request&, httplib::Response& res) {
      // 50 KiB of bytes i*7 mod 256, which include zero bytes, so a body cut at a NUL or changed
      // in any byte would fail the checks.
      std::string body(50 * 1024, '\0');
      for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
      res.set_content(body, "application/octet-stream");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    // /slow blocks on the gate for up to 20 s; the tests open the gate themselves or leave it to
    // TearDown.
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      slowGate_.Wait(milliseconds(20000));
      res.set_content("late", "text/plain");
    });
    s.Post("/post", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.body, "text/plain");
    });
    // The routes are registered before Start.
    server_.Start();
  }
  void TearDown() override {
    // The gate opens before Stop, so a handler still waiting on it returns at once instead of at
    // the end of its 20 s wait.
    slowGate_.Open();
    server_.Stop();
  }

  LoopbackServer server_;
  Gate slowGate_;
};

TEST_F(CurlTransportServer, GivesTheFinalAnswerOfARedirect) {
  auto request = NewRequest();
  ASSERT_TRUE(request->Open("GET", server_.Url("/from")));
  ASSERT_TRUE(request->Send({}));
  EXPECT_EQ(request->Status(), 200);
  EXPECT_EQ(AsText(request->ResponseBody()), "final");
  // The headers come from the final hop only, with no status line; the UTF-8 header value is
  // handed back in CP936, and lines are joined by CRLF with none after the last.
  const std::string headers = request->AllResponseHeaders();
  EXPECT_EQ(headers.find("HTTP/"), std::string::npos) << headers;
  EXPECT_NE(headers.find("X-Final: yes\r\n"), std::string::npos) << headers;
  EXPECT_EQ(headers.find("X-First"), std::string::npos) << headers;
  EXPECT_NE(headers.find("X-Name: " + text::Utf8ToCp936("连衣裙")), std::string::npos);
  EXPECT_NE(headers.substr(headers.size() - 2), "\r\n") << "lines are joined, not ended";
}

TEST_F(CurlTransportServer, StopsAtTheRedirectWhenRedirectsAreOff) {
  auto request = NewRequest();
  ASSERT_TRUE(request->Open("GET", server_.Url("/from")));
  // With redirects off, the 302 itself is the answer, with its own body and Location, and the
  // server sees one request.
  request->DisableRedirects();
  ASSERT_TRUE(request->Send({}));
  EXPECT_EQ(request->Status(), 302);
  EXPECT_EQ(AsText(request->ResponseBody()), "moved");
  EXPECT_NE(request->AllResponseHeaders().find("Location: /to"), std::string::npos);
  EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(CurlTransportServer, KeepsBinaryBodiesAndErrorAnswers) {
  auto request = NewRequest();
  ASSERT_TRUE(request->Open("GET", server_.Url("/binary")));
  ASSERT_TRUE(request->Send({}));
  const Bytes body = request->ResponseBody();
  ASSERT_EQ(body.size(), 50u * 1024);
  EXPECT_EQ(body[0], 0);
  // Byte 1000 holds 7000 mod 256, which is 88.
  EXPECT_EQ(body[1000], static_cast<std::uint8_t>(7000));

  // The same request object is opened again for a second send.
  ASSERT_TRUE(request->Open("GET", server_.Url("/missing")));
  ASSERT_TRUE(request->Send({})) << "an error status is still an answer";
  EXPECT_EQ(request->Status(), 404);
  EXPECT_EQ(AsText(request->ResponseBody()), "not here");
}

TEST_F(CurlTransportServer, PostsTheBodyWithoutHeadersOfItsOwn) {
  auto request = NewRequest();
  ASSERT_TRUE(request->Open("POST", server_.Url("/post")));
  const std::string payload(2 * 1024 * 1024, 'x');  // large enough for libcurl to want Expect
  ASSERT_TRUE(request->Send(Bytes(payload.begin(), payload.end())));
  EXPECT_EQ(request->ResponseBody().size(), payload.size());
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // No Expect header, so the whole body goes out without waiting for a 100 Continue; Content-Type
  // and Accept are not added either.
  EXPECT_EQ(requests[0].headers.count("Expect"), 0u);
  EXPECT_EQ(requests[0].headers.count("Content-Type"), 0u);
  EXPECT_EQ(requests[0].headers.count("Accept"), 0u);
  // Content-Length is sent exactly once and matches the payload size.
  EXPECT_EQ(server_.HeaderValues(0, "Content-Length"),
            std::vector<std::string>{std::to_string(payload.size())});
}

TEST_F(CurlTransportServer, ReusesConnectionsOnlyWhenAskedTo) {
  // Requests from one transport with reuse on share a client port, meaning a single connection;
  // with reuse off each request comes from a new port.
  for (const bool reuse : {true, false}) {
    const auto transport = CurlTransport(reuse);
    for (int i = 0; i < 3; ++i) {
      auto request = transport->CreateRequest();
      ASSERT_TRUE(request->Open("GET", server_.Url("/to")));
      ASSERT_TRUE(request->Send({}));
    }
  }
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(requests[0].remotePort, requests[1].remotePort);
  EXPECT_EQ(requests[1].remotePort, requests[2].remotePort);
  EXPECT_NE(requests[3].remotePort, requests[4].remotePort);
  EXPECT_NE(requests[4].remotePort, requests[5].remotePort);
}

TEST_F(CurlTransportServer, GivesUpWhenTheAnswerTakesLongerThanTheReceiveLimit) {
  auto request = NewRequest();
  // The last of the four limits is the receive limit, at 300 ms; the elapsed time must land
  // between just under that limit and 2 s, far short of the 20 s gate.
  ASSERT_TRUE(request->SetTimeouts(1000, 1000, 1000, 300));
  ASSERT_TRUE(request->Open("GET", server_.Url("/slow")));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(request->Send({}));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, milliseconds(290));
  EXPECT_LT(elapsed, milliseconds(2000));
  EXPECT_TRUE(request->ResponseBody().empty());
  EXPECT_TRUE(request->AllResponseHeaders().empty());
  EXPECT_EQ(request->Status(), 0);
  // A negative value in any position refuses the whole call.
  EXPECT_FALSE(request->SetTimeouts(-1, 0, 0, 0)) << "negative limits are refused";
}

TEST_F(CurlTransportServer, ZeroMeansNoLimit) {
  auto request = NewRequest();
  ASSERT_TRUE(request->SetTimeouts(0, 0, 0, 0));
  ASSERT_TRUE(request->Open("GET", server_.Url("/slow")));
  // Waits until the server has recorded a request, or ten seconds have passed, and only then opens
  // the gate.
  std::thread opener([this] {
    // Opens the gate once the request is waiting: a limit of 0 must not end the wait at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server_.Requests().empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    slowGate_.Open();
  });
  EXPECT_TRUE(request->Send({}));
  opener.join();
  EXPECT_EQ(AsText(request->ResponseBody()), "late");
}

TEST(CurlTransport, ARefusedConnectionFailsTheSend) {
  RefusingPort refusing;
  auto request = NewRequest();
  ASSERT_TRUE(request->Open("GET", refusing.Url("/")));
  EXPECT_FALSE(request->Send({}));
  EXPECT_TRUE(request->ResponseBody().empty());
  EXPECT_TRUE(request->AllResponseHeaders().empty());
}

TEST(CurlTransport, SendsThroughTheProxyWithItsCredentials) {
  LoopbackServer proxy;
  ServeAsAuthenticatingProxy(proxy, "via proxy");
  // The origin refuses connections, so an answer can only have come from the proxy.
  RefusingPort origin;  // never reached: the proxy answers

  auto request = NewRequest();
  ASSERT_TRUE(request->SetProxy("127.0.0.1:" + std::to_string(proxy.port())));
  ASSERT_TRUE(request->SetProxyCredentials("user", "secret", 1));
  ASSERT_TRUE(request->Open("GET", origin.Url("/page?x=1")));
  ASSERT_TRUE(request->Send({}));
  EXPECT_EQ(AsText(request->ResponseBody()), "via proxy");

  const auto requests = proxy.Requests();
  ASSERT_FALSE(requests.empty());
  // Through a proxy the request target is the absolute URL, query included.
  EXPECT_EQ(requests.back().target, origin.Url("/page?x=1"));
  EXPECT_EQ(proxy.HeaderValues(requests.size() - 1, "Proxy-Authorization"),
            std::vector<std::string>{"Basic dXNlcjpzZWNyZXQ="});  // user:secret
  // No Proxy-Connection header is added, and an unknown flags value such as 7 makes
  // SetProxyCredentials refuse.
  EXPECT_EQ(requests.back().headers.count("Proxy-Connection"), 0u);
  EXPECT_FALSE(request->SetProxyCredentials("user", "secret", 7)) << "unknown flags";
}

TEST_F(CurlTransportServer, DownloadGivesTheBodyOfSuccessfulAnswersOnly) {
  DownloadOptions options;
  options.http10 = true;
  options.headers = {{"Accept", "*/*"}, {"Pragma", "no-cache"}};
  // Download follows the redirect to the final body, gives nothing for a 404 or a refused
  // connection, and sends the headers it is given.
  const auto body = Download(server_.Url("/from"), options);
  ASSERT_TRUE(body);
  EXPECT_EQ(AsText(*body), "final");
  const auto requests = server_.Requests();
  EXPECT_EQ(requests.back().headers.find("Pragma")->second, "no-cache");
  EXPECT_FALSE(Download(server_.Url("/missing"), options));
  RefusingPort refusing;
  EXPECT_FALSE(Download(refusing.Url("/"), options));

  RawHeadRecorder recorder;
  // With http10 set, the request line ends in HTTP/1.0.
  ASSERT_TRUE(Download(recorder.Url("/list.txt"), options));
  EXPECT_EQ(recorder.Heads().at(0).substr(0, recorder.Heads().at(0).find("\r\n")),
            "GET /list.txt HTTP/1.0");
}

}  // namespace
}  // namespace corvane::platform
