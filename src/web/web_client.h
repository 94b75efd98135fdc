// The program's HTTP client. Every request drives one fresh request object of the injected
// transport: browser-like default headers completed around the caller's own, the caller's
// cookie text sent first, and on the way back the response headers, the last "Location:"
// value and the received cookie pairs handed back, the pairs merged into the caller's cookie
// text. Failures are silent: the body is then empty. Texts are CP936.
//
// Pointer parameters stand for the caller's variables that a request reads and rewrites;
// nullptr means "not given" (the request then works on an empty text of its own).
//
// Threading contract. One client may be used by several threads at once (it holds nothing
// that a request changes, and each request drives a request object of its own); the caller's
// variables that a request rewrites are the caller's to guard.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "platform/http_transport.h"

namespace corvane::web {

// How one request went, beside what the other calls give back (the body, empty on any
// failure): a caller that must tell a refused connection from a stall or an error status
// asks for this record.
struct RequestReport {
  platform::TransferFailure failure = platform::TransferFailure::kUnknown;
  int status = 0;       // the final answer's HTTP status; 0 without an answer
  std::string headers;  // the final answer's header lines, as AllResponseHeaders gives them
};

class WebClient {
 public:
  // Every request of this client is guarded by `limits` (see TransferLimits): a set stop
  // signal, a stall or an oversized body ends it as a failed request. With `stallLimit`, each
  // request takes its stall limit from it instead (it is called on the requesting thread), so
  // a changed setting reaches the next request.
  explicit WebClient(std::shared_ptr<platform::HttpTransport> transport = platform::CurlTransport(),
                     platform::TransferLimits limits = {},
                     std::function<std::chrono::milliseconds()> stallLimit = {});

  // A client on the same transport with limits of its own (a stop signal of its own, say),
  // for requests that must not be cut off with this client's.
  WebClient WithLimits(platform::TransferLimits limits) const {
    return WebClient(transport_, limits);
  }

  // The text after the first ":" of a header line, trimmed; empty without a colon.
  static std::string HeaderLineValue(std::string_view line);
  // The text before the first ":" of a header line, trimmed; empty without a colon.
  static std::string HeaderLineName(std::string_view line);

  // `timeout`: -1 leaves the transport's own limits, 0 means no limit, 1 one second, 2 or
  // more fifteen seconds (for resolving, connecting, sending and receiving alike).
  // `proxyFlags` 1 means the credentials are for the proxy; they are only used with a proxy.
  platform::Bytes HttpGet(const std::string& url, std::string* cookies = nullptr,
                          std::string* receivedCookies = nullptr,
                          std::string* extraHeaders = nullptr, std::string* location = nullptr,
                          bool noRedirect = false, const std::string& proxy = {}, int timeout = 0,
                          const std::string& proxyUser = {}, const std::string& proxyPassword = {},
                          int proxyFlags = 1, std::string* responseHeaders = nullptr) const;

  // As HttpGet with the cookies alone given; `report` tells how the request went.
  platform::Bytes HttpGetReported(const std::string& url, std::string* cookies,
                                  RequestReport& report) const;

  // As HttpGet; sends `bodyBytes` when not empty, otherwise `bodyText` as UTF-8.
  platform::Bytes HttpPost(const std::string& url, const std::string& bodyText = {},
                           std::string* cookies = nullptr, std::string* receivedCookies = nullptr,
                           std::string* extraHeaders = nullptr, std::string* location = nullptr,
                           bool noRedirect = false, const platform::Bytes& bodyBytes = {},
                           const std::string& proxy = {}, int timeout = 0,
                           const std::string& proxyUser = {}, const std::string& proxyPassword = {},
                           int proxyFlags = 1, std::string* responseHeaders = nullptr) const;

  // As HttpPost with the body text, the cookies and extra headers alone given; `report` tells
  // how the request went.
  platform::Bytes HttpPostReported(const std::string& url, const std::string& bodyText,
                                   std::string* cookies, std::string* extraHeaders,
                                   RequestReport& report) const;

 private:
  struct Request;
  platform::Bytes Perform(const Request& request) const;

  std::shared_ptr<platform::HttpTransport> transport_;
  const platform::TransferLimits limits_;
  const std::function<std::chrono::milliseconds()> stallLimit_;
};

}  // namespace corvane::web
