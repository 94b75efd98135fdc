// The HTTP transport: one request object per request, driven step by step like a scriptable
// HTTP request object (time-outs, proxy, open, headers, a synchronous send, then the body and
// the header text of the answer). Calls that cannot be honoured report false and change
// nothing; the caller goes on regardless. Interfaces only, so that the web client can be run
// against a scripted transport as well as the real one (CurlTransport).
//
// Threading contract. A transport hands out request objects to any thread at once; a request
// object is driven by one thread at a time, and only the stop signal of its TransferLimits is
// set from other threads.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/stop_signal.h"

namespace corvane::platform {

// Guards of one transfer beyond the request object's own time-outs, so that a transfer can
// neither hang nor exhaust memory, and can be called off from another thread. A guarded
// transfer that is abandoned fails like a broken connection: Send reports false and the body
// is empty.
struct TransferLimits {
  StopSignal* stop = nullptr;               // set: the transfer is aborted at once
  std::chrono::milliseconds stallLimit{0};  // no byte sent or received for this long (0: none)
  std::size_t maxBodyBytes = 0;             // the body grows past this many bytes (0: none)
  std::chrono::milliseconds totalLimit{0};  // the whole transfer takes longer (0: none)
  // A redirect off the site of the opened URL (see StaysOnSite) ends the transfer instead of
  // being followed; RedirectedAway then tells why it failed.
  bool redirectsStayOnSite = false;
};

// Why the last Send gave no answer. A transport that cannot tell says kUnknown.
enum class TransferFailure {
  kNone,              // an answer came (whatever its status)
  kUnknown,           // no answer, for a reason the transport does not name
  kStopped,           // the stop signal of the transfer limits was set
  kNameNotResolved,   // the host (or the proxy) has no address
  kNoConnection,      // no connection could be opened (refused, unreachable, connect time-out)
  kConnectionLost,    // the connection broke before the answer was whole (reset, closed early)
  kStalled,           // nothing arrived for longer than the stall or receive limit
  kTimedOut,          // the whole transfer took longer than its total limit
  kTooLarge,          // the body grew past the size limit
  kRedirectedAway,    // a redirect would have left the site (see RedirectedAway)
  kTooManyRedirects,  // more redirects than the transport follows
  kNotSent,           // the request was not valid (not opened, a URL that is not http(s))
};

// One answer of a Send: the URL it came from (wire form) and its header lines, as
// AllResponseHeaders gives them.
struct AnswerHead {
  std::string url;
  int status = 0;
  std::string headers;
};

class HttpRequestObject {
 public:
  virtual ~HttpRequestObject();

  // Resolve, connect, send and receive limits in milliseconds; 0 means no limit. The send and
  // receive limits bound each wait for the network, not the whole transfer. Without this call
  // the transport's defaults apply. A negative value makes the call fail without effect.
  virtual bool SetTimeouts(int resolveMs, int connectMs, int sendMs, int receiveMs) = 0;

  // Sends every request through the proxy `server` ("host:port", optionally with a scheme).
  virtual bool SetProxy(const std::string& server) = 0;

  // Credentials answered to an authentication challenge: `flags` 1 for the proxy, 0 for the
  // server. Texts are CP936.
  virtual bool SetProxyCredentials(const std::string& user, const std::string& password,
                                   int flags) = 0;

  // Starts a new request: forgets the headers and the answer of an earlier one. `url` is CP936
  // text; see WireUrl for what goes on the wire.
  virtual bool Open(const std::string& method, const std::string& url) = 0;

  // Applies to every later Send of this object. A transport that cannot honour a guard
  // ignores it.
  virtual void SetTransferLimits(const TransferLimits& limits) { (void)limits; }

  // Sends the next request as HTTP/1.0 instead of HTTP/1.1 (call after Open). A transport
  // that cannot reports false.
  virtual bool UseHttp10() { return false; }

  // Redirects are followed by the transport unless this is called after Open. The request's
  // headers and body go only to the site of the opened URL: a redirect off it is followed
  // (when allowed at all) with none of them.
  virtual void DisableRedirects() = 0;

  // Adds one header line; lines go out in the order they were added, after Host. A name set
  // twice is sent twice. The value is CP936 text and is sent as UTF-8. An empty name, or a
  // name or value holding CR, LF or (in the name) a colon, is refused.
  virtual bool SetRequestHeader(const std::string& name, const std::string& value) = 0;

  // Sends the request and waits for the whole answer. False on a network failure or time-out;
  // the body and the header text are then empty. An HTTP error status is an answer, not a
  // failure.
  virtual bool Send(const Bytes& body) = 0;

  virtual Bytes ResponseBody() const = 0;

  // The header lines of the final answer (after redirects), without its status line, joined by
  // CR LF. Lines in valid UTF-8 are turned into CP936.
  virtual std::string AllResponseHeaders() const = 0;

  // The status code of the final answer; 0 before an answer arrived.
  virtual int Status() const = 0;

  // Every answer of the last Send that arrived whole, in order: the redirects followed, then
  // the final one. Kept when a later step of the Send failed.
  virtual std::vector<AnswerHead> AnswerHeads() const = 0;

  // True when the last Send failed because a redirect would have left the site.
  virtual bool RedirectedAway() const { return false; }

  // Why the last Send failed; kNone after a Send that gave an answer.
  virtual TransferFailure Failure() const {
    if (Status() != 0) return TransferFailure::kNone;
    return RedirectedAway() ? TransferFailure::kRedirectedAway : TransferFailure::kUnknown;
  }
};

class HttpTransport {
 public:
  virtual ~HttpTransport();
  // A fresh request object; nullptr when none can be made. Safe to call from any thread.
  virtual std::unique_ptr<HttpRequestObject> CreateRequest() = 0;
};

// The transport on libcurl. With `reuseConnections` the connections it opens stay alive and
// are reused by later requests (from any thread) to the same host; without, every request
// opens and closes its own connection.
std::shared_ptr<HttpTransport> CurlTransport(bool reuseConnections = true);

// Closes the idle connections that the calling thread keeps for reuse, for instance before a
// server it talked to is stopped (a server waits for its open connections). Later requests
// open new ones. A thread's connections are also closed when the thread ends.
void CloseIdleConnections();

}  // namespace corvane::platform
