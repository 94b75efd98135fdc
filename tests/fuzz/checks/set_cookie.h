// Properties of reading an answer's header lines: which lines set a cookie and what they set,
// alone and through the web client into a session's cookie text, on arbitrary bytes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "fuzz/checks/check.h"
#include "platform/http_transport.h"
#include "text/cp936.h"
#include "web/cookie_jar.h"
#include "web/cookie_text.h"
#include "web/set_cookie.h"
#include "web/web_client.h"

namespace corvane::fuzz {

namespace detail {

inline bool IsSetCookieName(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon != 10) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = line[i] >= 'A' && line[i] <= 'Z' ? char(line[i] - 'A' + 'a') : line[i];
    if (c != "set-cookie"[i]) return false;
  }
  return true;
}

// A request object that hands back `headers` as the one answer from `answerUrl`.
class OneAnswerRequest final : public platform::HttpRequestObject {
 public:
  OneAnswerRequest(std::string answerUrl, std::string headers)
      : answerUrl_(std::move(answerUrl)), headers_(std::move(headers)) {}
  bool SetTimeouts(int, int, int, int) override { return true; }
  bool SetProxy(const std::string&) override { return true; }
  bool SetProxyCredentials(const std::string&, const std::string&, int) override { return true; }
  bool Open(const std::string&, const std::string&) override { return true; }
  void DisableRedirects() override {}
  bool SetRequestHeader(const std::string& name, const std::string& value) override {
    if (name == "Cookie") cookieHeader = value;
    return true;
  }
  bool Send(const platform::Bytes&) override { return true; }
  platform::Bytes ResponseBody() const override { return {}; }
  std::string AllResponseHeaders() const override { return headers_; }
  int Status() const override { return 200; }
  std::vector<platform::AnswerHead> AnswerHeads() const override {
    return {{answerUrl_, 200, headers_}};
  }
  std::string cookieHeader;

 private:
  std::string answerUrl_;
  std::string headers_;
};

class OneAnswerTransport final : public platform::HttpTransport {
 public:
  OneAnswerTransport(std::string answerUrl, std::string headers)
      : answerUrl_(std::move(answerUrl)), headers_(std::move(headers)) {}
  std::unique_ptr<platform::HttpRequestObject> CreateRequest() override {
    return std::make_unique<OneAnswerRequest>(answerUrl_, headers_);
  }

 private:
  std::string answerUrl_;
  std::string headers_;
};

}  // namespace detail

// Input: the answer's header text (lines joined by CR LF), a zero byte, the session's cookie
// text before the request (a default session when absent).
inline void CheckSetCookie(std::string_view input) {
  const auto [headers, givenSession, hasSession] = SplitAtZero(input);
  const std::string host = "pub.test.localhost";

  bool setsSessionCookie = false;
  for (const std::string& line : text::Split(headers, "\r\n")) {
    const std::optional<std::string> pair = web::SetCookiePair(line, host);
    if (!pair) continue;
    // Only a line named Set-Cookie sets anything, and what it sets stands in it whole.
    CORVANE_CHECK(detail::IsSetCookieName(line));
    CORVANE_CHECK(line.find(*pair) != std::string::npos);
    CORVANE_CHECK(web::IsCookiePair(*pair));
    for (const char c : *pair) {
      const auto byte = static_cast<unsigned char>(c);
      CORVANE_CHECK(byte > 0x20 && byte < 0x7F && c != ';' && c != ',' && c != '\\');
    }
    const std::string name = web::CookieName(*pair);
    if (name == "cookie2" || name == "_tb_token_") setsSessionCookie = true;
  }

  // Through the web client: the publisher's answer leaves a sendable, bounded session whose
  // sign-in cookie only the answer itself can replace; another host's answer changes nothing.
  const std::string session = hasSession ? std::string(givenSession) : "cookie2=s; _tb_token_=t";
  const web::CookieJarLimits limits;
  for (const bool fromPublisher : {true, false}) {
    const std::string answerUrl =
        fromPublisher ? "http://" + host + "/items/search.json" : "http://evil.test.localhost/";
    const web::WebClient client(
        std::make_shared<detail::OneAnswerTransport>(answerUrl, std::string(headers)));
    std::string cookies = session;
    client.HttpGet("http://" + host + "/items/search.json?q=x", &cookies);
    CORVANE_CHECK(web::WithoutUnsendableEntries(cookies) == cookies);
    const auto entries = text::Split(cookies, "; ");
    CORVANE_CHECK(entries.size() <= limits.maxCookies);
    CORVANE_CHECK(cookies.size() <= limits.maxTextBytes);
    if (!hasSession && (!fromPublisher || !setsSessionCookie)) {
      CORVANE_CHECK(web::CookieValue(cookies, "cookie2") == "s");
      CORVANE_CHECK(web::CookieValue(cookies, "_tb_token_") == "t");
    }
    if (!fromPublisher) {
      std::string normalised = web::WithoutUnsendableEntries(session);
      std::string none;
      web::MergeCookies(normalised, none);
      CORVANE_CHECK(cookies == normalised);
    }
  }
}

}  // namespace corvane::fuzz
