#include "web/web_client.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "platform/url_site.h"
#include "text/charset.h"
#include "text/cp936.h"
#include "web/cookie_jar.h"
#include "web/cookie_text.h"
#include "web/set_cookie.h"

namespace corvane::web {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

// Milliseconds given to all four limits of the request object for a `timeout` value.
int TimeoutMilliseconds(int timeout) {
  if (timeout >= 2) return 15000;
  const long long ms = static_cast<long long>(timeout) * 1000;
  return static_cast<int>(std::max<long long>(ms, INT_MIN));
}

// Adds the browser-like default lines the caller has not written itself. Each test looks for
// the marker anywhere in the text, case-sensitively, so a caller's line replaces a default.
void CompleteHeaders(std::string& headers, const std::string& url) {
  if (headers.empty()) {
    headers = "Accept: */*";
  } else if (!text::Contains(headers, "Accept:")) {
    headers.append(kLineBreak).append("Accept: */*");
  }
  if (!text::Contains(headers, "Referer:")) headers.append(kLineBreak).append("Referer: " + url);
  if (!text::Contains(headers, "Accept-Language:")) {
    headers.append(kLineBreak).append("Accept-Language: zh-cn");
  }
  if (!text::Contains(headers, "User-Agent:")) {
    headers.append(kLineBreak)
        .append("User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  }
  if (!text::Contains(headers, "Content-Type:")) {
    headers.append(kLineBreak).append("Content-Type: application/x-www-form-urlencoded");
  }
}

// The cookie pairs that the answers of one request set for the site it was sent to, each
// followed by "; ". An answer from another site (a redirect that left it) sets nothing.
std::string ReceivedPairs(const std::string& url,
                          const std::vector<platform::AnswerHead>& answers) {
  std::string pairs;
  const std::optional<platform::UrlSite> site = platform::SiteOf(url);
  if (!site) return pairs;
  for (const platform::AnswerHead& answer : answers) {
    const std::optional<platform::UrlSite> from = platform::SiteOf(answer.url);
    if (!from || !platform::StaysOnSite(*site, *from)) continue;
    for (const std::string& line : text::Split(answer.headers, kLineBreak)) {
      if (std::optional<std::string> pair = SetCookiePair(line, from->host)) {
        pairs.append(*pair).append("; ");
      }
    }
  }
  return pairs;
}

}  // namespace

struct WebClient::Request {
  const char* method;
  const std::string& url;
  std::string* cookies;
  std::string* receivedCookies;
  std::string* extraHeaders;
  std::string* location;
  bool noRedirect;
  const platform::Bytes* body;
  const std::string& proxy;
  int timeout;
  const std::string& proxyUser;
  const std::string& proxyPassword;
  int proxyFlags;
  std::string* responseHeaders;
  RequestReport* report = nullptr;
};

WebClient::WebClient(std::shared_ptr<platform::HttpTransport> transport,
                     platform::TransferLimits limits,
                     std::function<std::chrono::milliseconds()> stallLimit)
    : transport_(std::move(transport)), limits_(limits), stallLimit_(std::move(stallLimit)) {}

std::string WebClient::HeaderLineValue(std::string_view line) {
  const std::size_t colon = text::Find(line, ":");
  if (colon == text::npos) return {};
  return std::string(text::Trim(line.substr(colon + 1)));
}

std::string WebClient::HeaderLineName(std::string_view line) {
  const std::size_t colon = text::Find(line, ":");
  if (colon == text::npos) return {};
  return std::string(text::Trim(line.substr(0, colon)));
}

platform::Bytes WebClient::HttpGet(const std::string& url, std::string* cookies,
                                   std::string* receivedCookies, std::string* extraHeaders,
                                   std::string* location, bool noRedirect, const std::string& proxy,
                                   int timeout, const std::string& proxyUser,
                                   const std::string& proxyPassword, int proxyFlags,
                                   std::string* responseHeaders) const {
  const platform::Bytes noBody;
  return Perform({"GET", url, cookies, receivedCookies, extraHeaders, location, noRedirect, &noBody,
                  proxy, timeout, proxyUser, proxyPassword, proxyFlags, responseHeaders});
}

platform::Bytes WebClient::HttpGetReported(const std::string& url, std::string* cookies,
                                           RequestReport& report) const {
  const platform::Bytes noBody;
  const std::string noText;
  Request request{"GET",   url,    cookies, nullptr, nullptr, nullptr, false,
                  &noBody, noText, 0,       noText,  noText,  1,       nullptr};
  request.report = &report;
  return Perform(request);
}

platform::Bytes WebClient::HttpPost(const std::string& url, const std::string& bodyText,
                                    std::string* cookies, std::string* receivedCookies,
                                    std::string* extraHeaders, std::string* location,
                                    bool noRedirect, const platform::Bytes& bodyBytes,
                                    const std::string& proxy, int timeout,
                                    const std::string& proxyUser, const std::string& proxyPassword,
                                    int proxyFlags, std::string* responseHeaders) const {
  platform::Bytes textBody;
  if (bodyBytes.empty()) {
    const std::string utf8 = text::Cp936ToUtf8(bodyText);
    textBody.assign(utf8.begin(), utf8.end());
  }
  return Perform({"POST", url, cookies, receivedCookies, extraHeaders, location, noRedirect,
                  bodyBytes.empty() ? &textBody : &bodyBytes, proxy, timeout, proxyUser,
                  proxyPassword, proxyFlags, responseHeaders});
}

platform::Bytes WebClient::HttpPostReported(const std::string& url, const std::string& bodyText,
                                            std::string* cookies, std::string* extraHeaders,
                                            RequestReport& report) const {
  const std::string utf8 = text::Cp936ToUtf8(bodyText);
  const platform::Bytes body(utf8.begin(), utf8.end());
  const std::string noText;
  Request request{"POST", url,    cookies, nullptr, extraHeaders, nullptr, false,
                  &body,  noText, 0,       noText,  noText,       1,       nullptr};
  request.report = &report;
  return Perform(request);
}

platform::Bytes WebClient::Perform(const Request& r) const {
  const std::unique_ptr<platform::HttpRequestObject> object =
      transport_ ? transport_->CreateRequest() : nullptr;
  // Without a request object nothing of the caller's is touched.
  if (r.report) *r.report = {};
  if (!object) return {};

  // Parameters not given are worked on as empty texts of the request's own.
  std::string ownCookies, ownReceived, ownHeaders, ownLocation, ownResponseHeaders;
  std::string& cookies = r.cookies ? *r.cookies : ownCookies;
  std::string& receivedCookies = r.receivedCookies ? *r.receivedCookies : ownReceived;
  std::string& extraHeaders = r.extraHeaders ? *r.extraHeaders : ownHeaders;
  std::string& location = r.location ? *r.location : ownLocation;
  std::string& responseHeaders = r.responseHeaders ? *r.responseHeaders : ownResponseHeaders;

  // The session's cookies and its token (in the URL the Referer repeats) are meant for the
  // site the request goes to: a redirect elsewhere is not followed.
  platform::TransferLimits limits = limits_;
  if (stallLimit_) limits.stallLimit = stallLimit_();
  limits.redirectsStayOnSite = true;
  object->SetTransferLimits(limits);
  if (r.timeout != -1) {
    const int ms = TimeoutMilliseconds(r.timeout);
    object->SetTimeouts(ms, ms, ms, ms);
  }
  if (!r.proxy.empty()) {
    object->SetProxy(r.proxy);
    if (!r.proxyUser.empty()) {
      object->SetProxyCredentials(r.proxyUser, r.proxyPassword, r.proxyFlags);
    }
  }
  object->Open(r.method, r.url);
  if (r.noRedirect) object->DisableRedirects();

  CompleteHeaders(extraHeaders, r.url);
  // An entry that no header line can carry would make the whole Cookie header refused.
  cookies = WithoutUnsendableEntries(cookies);
  if (!cookies.empty()) object->SetRequestHeader("Cookie", cookies);
  if (!text::Contains(extraHeaders, kLineBreak)) {
    object->SetRequestHeader(HeaderLineName(extraHeaders), HeaderLineValue(extraHeaders));
  } else {
    for (const std::string& line : text::Split(extraHeaders, kLineBreak)) {
      if (!line.empty()) object->SetRequestHeader(HeaderLineName(line), HeaderLineValue(line));
    }
  }

  object->Send(*r.body);
  platform::Bytes body = object->ResponseBody();
  responseHeaders = object->AllResponseHeaders();
  if (r.report) *r.report = {object->Failure(), object->Status(), responseHeaders};

  for (const std::string& line : text::Split(responseHeaders, kLineBreak)) {
    if (text::Contains(line, "Location:")) location = HeaderLineValue(line);
  }
  // Every answer counts, the redirects before the final one included: a session renewed on
  // the way is kept.
  receivedCookies += ReceivedPairs(r.url, object->AnswerHeads());
  // Also without new cookies: the caller's cookie text always leaves normalised.
  MergeCookies(cookies, receivedCookies);
  return body;
}

}  // namespace corvane::web
