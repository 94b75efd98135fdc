// The sandbox under connections that try to cost it more than a request: idle and dripping
// connections beside a normal client, heads and bodies over the limits, requests back to back
// on one connection, and a flood of sign-ins beside the session handed out at start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "raw_client.h"
#include "sandbox_fixture.h"
#include "sim/guarded_server.h"
#include "sim/session_store.h"

namespace corvane::sim::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The answers in `text` that arrived whole: (status line, body) each.
std::vector<std::pair<std::string, std::string>> WholeAnswers(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> answers;
  std::size_t at = 0;
  for (;;) {
    const std::size_t headEnd = text.find("\r\n\r\n", at);
    if (headEnd == std::string::npos) break;
    const std::string head = text.substr(at, headEnd - at);
    std::size_t length = 0;
    if (const std::size_t field = head.find("Content-Length: "); field != std::string::npos) {
      length = std::stoul(head.substr(field + 16));
    }
    if (text.size() < headEnd + 4 + length) break;
    answers.emplace_back(head.substr(0, head.find("\r\n")), text.substr(headEnd + 4, length));
    at = headEnd + 4 + length;
  }
  return answers;
}

class ConnectionLimitsTest : public SandboxTest {
 protected:
  using SandboxTest::SandboxTest;

  std::string Head(const std::string& requestLine, const std::string& extra = "") {
    return requestLine + "\r\nHost: " + server_.PublisherHost() + "\r\n" + extra;
  }
  std::string SearchRequest(const std::string& keyword) {
    return Head("GET " + SearchPath(keyword, 1, session_.token) + " HTTP/1.1",
                "Cookie: " + session_.cookies + "\r\n") +
           "\r\n";
  }
};

// Idle connections and heads dripped a byte at a time hold no thread another client needs:
// a normal search is answered, every time, while they go on, well before any of them would
// be cut off for idling (a search that waited for a thread would wait that long). The bound
// leaves room for a slow machine under a sanitizer.
TEST_F(ConnectionLimitsTest, ANormalSearchIsAnsweredBesideIdleAndDrippingConnections) {
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 300; ++i) {
    idle.push_back(std::make_unique<RawClient>(server_.Port()));
    ASSERT_TRUE(idle.back()->Connected());
  }
  std::vector<std::unique_ptr<RawClient>> dripping;
  for (int i = 0; i < 20; ++i) {
    dripping.push_back(std::make_unique<RawClient>(server_.Port()));
    ASSERT_TRUE(dripping.back()->Send(Head("GET / HTTP/1.1")));
  }
  std::atomic<bool> done{false};
  std::thread drip([&] {
    while (!done) {
      for (auto& client : dripping) client->Send("X");
      std::this_thread::sleep_for(100ms);  // the drip's pace, not a wait for a condition
    }
  });

  const auto bound = std::chrono::seconds(ConnectionLimits{}.idleSeconds) / 2;
  httplib::Client client("127.0.0.1", server_.Port());
  client.set_keep_alive(false);
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    const httplib::Result result =
        client.Get(SearchPath("abc", 1, session_.token),
                   {{"Host", server_.PublisherHost()}, {"Cookie", session_.cookies}});
    const auto took = Clock::now() - start;
    ASSERT_TRUE(result) << i;
    EXPECT_EQ(result->status, 200);
    EXPECT_LT(took, bound) << "search " << i << " took "
                           << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                           << " ms";
  }
  done = true;
  drip.join();
}

class ShortLimitsTest : public ConnectionLimitsTest {
 protected:
  ShortLimitsTest()
      : ConnectionLimitsTest(SandboxOptions{.limits = {.requestSeconds = 1, .idleSeconds = 1}}) {}
};

// A head dripped for ever, or never begun, is cut off by the server's time limits.
TEST_F(ShortLimitsTest, DrippedAndIdleConnectionsAreClosed) {
  RawClient idle(server_.Port());
  RawClient dripping(server_.Port());
  ASSERT_TRUE(dripping.Send(Head("GET / HTTP/1.1")));
  const auto start = Clock::now();
  bool cut = false;
  while (!cut && Clock::now() - start < 30s) {
    cut = !dripping.Send("X-Drip: 1\r\n");
    std::this_thread::sleep_for(100ms);  // the drip's pace
  }
  EXPECT_TRUE(cut);
  EXPECT_TRUE(idle.ReadUntilClosed(30s)) << "the idle connection stayed open";
}

// Heads and bodies over the limits are answered (or dropped) without being read whole; a
// request within them is served as before.
TEST_F(ConnectionLimitsTest, HeadsAndBodiesOverTheLimitsAreRefused) {
  const std::string manyLines = [] {
    std::string lines;
    for (int i = 0; i < 200; ++i) lines += "X-Line-" + std::to_string(i) + ": 1\r\n";
    return lines;
  }();
  const std::string longLine = "X-Long: " + std::string(200 * 1024, 'a') + "\r\n";
  const std::string form = "username=a&password=b";
  struct Case {
    const char* name;
    std::string request;
    std::string status;  // the status line's start; empty: closed without an answer
  };
  const std::string post = "POST /member/login.jhtml HTTP/1.1";
  const std::string login = "Host: " + server_.LoginHost() + "\r\n";
  const std::vector<Case> cases = {
      {"many header lines", Head("GET / HTTP/1.1", manyLines) + "\r\n", "HTTP/1.1 400"},
      {"one huge header line", Head("GET / HTTP/1.1", longLine) + "\r\n", "HTTP/1.1 400"},
      {"a request line without end", "GET /" + std::string(200 * 1024, 'a'), ""},
      {"a gigabyte body",
       post + "\r\n" + login + "Content-Length: 1073741824\r\n\r\n" + std::string(64 * 1024, 'x'),
       "HTTP/1.1 413"},
      {"a chunked body", post + "\r\n" + login + "Transfer-Encoding: chunked\r\n\r\n1\r\nx\r\n",
       "HTTP/1.1 411"},
      {"a length that is not a number", post + "\r\n" + login + "Content-Length: 12x\r\n\r\n",
       "HTTP/1.1 413"},
      {"two lengths that differ",
       post + "\r\n" + login + "Content-Length: 3\r\nContent-Length: 30\r\n\r\nabc",
       "HTTP/1.1 413"},
      {"a form within the limits",
       post + "\r\n" + login + "Content-Type: application/x-www-form-urlencoded\r\n" +
           "Content-Length: " + std::to_string(form.size()) + "\r\nConnection: close\r\n\r\n" +
           form,
       "HTTP/1.1 302"},
  };
  for (const Case& c : cases) {
    RawClient client(server_.Port());
    client.Send(c.request);  // may fail half-way: the server stopped reading
    const std::optional<std::string> answer = client.ReadUntilClosed(30s);
    ASSERT_TRUE(answer) << c.name << ": the connection stayed open";
    if (c.status.empty()) {
      EXPECT_EQ(*answer, "") << c.name;
    } else {
      EXPECT_THAT(*answer, StartsWith(c.status)) << c.name;
    }
  }
}

// Header lines sent without end, as fast as the connection takes them: the server stops
// reading after its limit, so the sender finds the connection closed long before it sent the
// millions of lines it meant to.
TEST_F(ConnectionLimitsTest, AnEndlessHeadIsCutOffEarly) {
  RawClient client(server_.Port());
  ASSERT_TRUE(client.Send(Head("GET / HTTP/1.1")));
  const std::string lines = [] {
    std::string block;
    for (int i = 0; i < 1000; ++i) block += "a: b\r\n";
    return block;
  }();
  std::size_t sent = 0;
  const std::size_t meant = 4'000'000 * std::string("a: b\r\n").size();
  while (sent < meant && client.Send(lines)) sent += lines.size();
  EXPECT_LT(sent, meant / 2);
}

// Requests sent back to back before any answer are each answered, in order, on the one
// connection; a body's bytes are not taken for the next request.
TEST_F(ConnectionLimitsTest, PipelinedRequestsAreAllAnswered) {
  const std::string form = "username=a&password=b";
  std::string requests = SearchRequest("abc") + SearchRequest("连衣裙");
  requests += "POST /member/login.jhtml HTTP/1.1\r\nHost: " + server_.LoginHost() +
              "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
              std::to_string(form.size()) + "\r\n\r\n" + form;
  requests += SearchRequest("abc");
  requests += "GET /keywords/guolv.txt HTTP/1.1\r\nHost: " + server_.FilterListHost() + "\r\n\r\n";
  RawClient client(server_.Port());
  ASSERT_TRUE(client.Send(requests));
  const std::optional<std::string> received =
      client.ReadUntil([](const std::string& text) { return WholeAnswers(text).size() >= 5; }, 30s);
  ASSERT_TRUE(received) << "not every request was answered";
  const auto answers = WholeAnswers(*received);
  ASSERT_EQ(answers.size(), 5u);
  const std::vector<std::string> statuses = {"HTTP/1.1 200 OK", "HTTP/1.1 200 OK",
                                             "HTTP/1.1 302 Found", "HTTP/1.1 200 OK",
                                             "HTTP/1.1 200 OK"};
  for (std::size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(answers[i].first, statuses[i]) << i;
  EXPECT_THAT(answers[1].second, HasSubstr("连衣裙"));
  EXPECT_THAT(answers[3].second, HasSubstr("\"ok\":true"));
}

// Sessions that sign-ins open make room for newer ones; the session handed out at start (the
// one a --session-file holds) stays, however many sign-ins follow.
TEST(SessionStoreTest, SignInsNeverEvictTheSessionHandedOut) {
  SessionStore store(10);
  const std::shared_ptr<Session> handedOut = store.CreateSession("sandbox");
  const std::shared_ptr<Session> firstSignIn = store.RedeemTicket(store.IssueTicket("early"));
  std::shared_ptr<Session> lastSignIn;
  for (int i = 0; i < 1000; ++i) lastSignIn = store.RedeemTicket(store.IssueTicket("flood"));
  EXPECT_EQ(store.Find(handedOut->id), handedOut);
  EXPECT_EQ(store.Find(lastSignIn->id), lastSignIn);
  EXPECT_EQ(store.Find(firstSignIn->id), nullptr);
}

}  // namespace
}  // namespace corvane::sim::testing
