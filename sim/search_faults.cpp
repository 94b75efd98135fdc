/*
 * Applies the fault switches to one item search in stages: FaultsFor picks the switches that bear
 * on the request and whether this request is hit, SettledByEarlyFault may answer in the platform's
 * place before a page is made, PadToHugeBody enlarges a made page, and Deliver sends the body with
 * any delivery fault. The latency applies to every request under the active switches; the other
 * faults need the faulty flag.
 */
#include "sim/search_faults.h"

#include <httplib.h>

#include <algorithm>

#include "sim/connection_abort.h"
#include "sim/pages.h"

namespace corvane::sim {

namespace {

// How long a silent search holds its connection at most (it is released when the server stops).
constexpr int kSilentMs = 10 * 60 * 1000;

// set_header adds a header on each call, so kMany yields 100 separate Set-Cookie lines, c0=0
// through c99=99.
void AddCookieFault(CookieFault fault, httplib::Response& response) {
  switch (fault) {
    case CookieFault::kNone:
      return;
    case CookieFault::kNoAttributes:
      response.set_header("Set-Cookie", "hint=1");
      return;
    case CookieFault::kDeleted:
      response.set_header("Set-Cookie", "t=deleted; Path=/");
      return;
    case CookieFault::kHugeValue:
      // The value alone is 4096 bytes, so the whole cookie line is longer than that.
      response.set_header("Set-Cookie", "big=" + std::string(4096, 'v') + "; Path=/");
      return;
    case CookieFault::kMany:
      for (int i = 0; i < 100; ++i) {
        const std::string number = std::to_string(i);
        std::string line = "c";
        line.append(number).append("=").append(number).append("; Path=/");
        response.set_header("Set-Cookie", line);
      }
      return;
  }
}

}  // namespace

SearchFaults FaultsFor(Faults current, const std::string& keyword, std::uint64_t number) {
  // Faults for chosen keywords leave the other keywords' searches alone.
  if (!current.keywords.empty() && std::find(current.keywords.begin(), current.keywords.end(),
                                             keyword) == current.keywords.end()) {
    current = Faults{};
  }
  // A faultEvery of 0 or 1 hits every request; otherwise only each faultEvery-th does: with 3,
  // requests 3, 6 and 9 are faulty and 4 and 5 are not.
  const bool faulty =
      current.faultEvery <= 1 || number % static_cast<std::uint64_t>(current.faultEvery) == 0;
  return {std::move(current), faulty};
}

// The checks run in a fixed order, so when several switches are on only the first one applies. A
// latency wait cut short by the server stopping ends in 503.
bool SettledByEarlyFault(const SearchFaults& faults, const httplib::Request& request,
                         httplib::Response& response, const StoppableWait& wait) {
  const Faults& active = faults.active;
  if (active.latencyMs > 0 && !wait(active.latencyMs)) {
    response.status = 503;
    return true;
  }
  if (!faults.faulty) return false;
  if (active.silent) {
    wait(kSilentMs);  // until the server stops; the client gives up first
    response.status = 503;
    return true;
  }
  if (active.redirectLoop) {
    // Redirecting to the request's own target sends each follow back here, so a client that
    // follows redirects loops until its own limit.
    response.set_redirect(request.target);
    return true;
  }
  if (active.resetConnection) {
    AbortConnection(request.local_port, request.remote_port);
    response.status = 500;  // only if the abort found no socket
    return true;
  }
  if (active.failStatus > 0) {
    response.status = active.failStatus;
    response.set_content(MessageHtml(std::to_string(active.failStatus), "系统繁忙，请稍后再试。"),
                         kHtml);
    return true;
  }
  if (active.nonJsonBody) {
    response.set_content(MessageHtml("系统繁忙", "亲，访问受限了，请稍后再试。"), kHtml);
    return true;
  }
  return false;
}

// Whole rounds of the source items are added, so the page can overshoot the target by up to one
// round; each added item counts one extra byte. Example: target 10000 with one 3000-byte item:
// 6001, 9002, 12003, leaving four copies.
void PadToHugeBody(const SearchFaults& faults, const KeywordItems& items, PageSlice& page) {
  const std::size_t size = faults.active.hugeBodyBytes;
  if (!faults.faulty || size == 0) return;
  // A copy of the pointers, so the loop does not walk the vector it grows.
  std::vector<const std::string*> source = page.itemJson;
  if (source.empty()) {
    for (const std::string& json : items.itemJson) source.push_back(&json);
  }
  if (source.empty()) return;  // nothing to repeat
  while (page.bytes < size) {
    for (const std::string* json : source) {
      page.itemJson.push_back(json);
      page.bytes += json->size() + 1;
    }
  }
}

// The lambdas capture `body` by shared_ptr, keeping it alive until the provider has finished. The
// drip switch wins over truncation.
void Deliver(const SearchFaults& faults, std::shared_ptr<const std::string> body,
             httplib::Response& response, const StoppableWait& wait) {
  const Faults& active = faults.active;
  if (!faults.faulty) {
    response.set_content(*body, kJson);
    return;
  }
  AddCookieFault(active.cookies, response);
  if (active.dripDelayMs > 0) {
    const int delayMs = active.dripDelayMs;
    response.set_content_provider(
        body->size(), kJson,
        [wait, body, delayMs](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          // Each call waits, then writes at most 1024 bytes, so a 10000-byte body goes out in 10
          // pieces; returning false when the server stops ends the transfer.
          if (!wait(delayMs)) return false;
          const std::size_t piece = std::min<std::size_t>(1024, body->size() - offset);
          return sink.write(body->data() + offset, piece);
        });
    return;
  }
  if (active.truncateBody) {
    // Content-Length still announces the full size; a 1001-byte body stops after 500 bytes.
    const std::size_t half = body->size() / 2;
    response.set_content_provider(
        body->size(), kJson,
        [body, half](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          if (offset >= half) return false;  // the server then drops the connection
          sink.write(body->data() + offset, half - offset);
          return true;
        });
    return;
  }
  response.set_content(*body, kJson);
}

}  // namespace corvane::sim
