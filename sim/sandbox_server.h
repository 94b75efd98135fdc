// The sandbox affiliate platform: an HTTP server on loopback that serves the sign-in pages,
// the item-search JSON service and the filter keyword list, under distinct host names on
// one port (names under .localhost resolve to 127.0.0.1 in libcurl and Chromium).
//
//   login.sandbox.localhost:PORT  GET/POST /member/login.jhtml
//   pub.sandbox.localhost:PORT    GET /items/search.json, /sandbox/callback, /
//                                 GET /common/getUnionPubContextInfo.json (who is signed in)
//                                 GET /common/adzone/newSelfAdzone2.json (site and ad zones)
//                                 POST /common/adzone/selfAdzoneCreate.json (a new ad zone)
//                                 GET /common/code/getAuctionCode.json (an item converted)
//                                 GET/POST /punish (the check a person passes)
//                                 GET /sandbox/session (a fresh session's cookie text)
//                                 (127.0.0.1:PORT and localhost:PORT count as this host)
//   www.sandbox.localhost:PORT    GET /keywords/guolv.txt
//   sell.sandbox.localhost:PORT   GET /auction/merchandise/auction_list.htm, / (who is signed in)
//
// Signing in: the form (with the redirectURL of its query as a hidden field) posts to the
// login host, which redirects to the publisher's callback; the callback sets the session
// cookies of the publisher host (cookie2 HttpOnly, _tb_token_, t) and redirects to the
// seller page named by redirectURL, which then shows the signed-in user. /sandbox/session
// stands in for what a user does on the platform to renew a collector's cookie file (sign in
// in the browser and copy the cookies): it signs a session in and answers its cookie text.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/faults.h"
#include "sim/guarded_server.h"

namespace corvane::sim {

struct SandboxOptions {
  int port = 0;  // 0: a free port
  Faults faults{};
  // Connections served at once, a thread each (started as connections come); idle and slow
  // connections are cut off by the server's time limits.
  int threads = 512;
  ConnectionLimits limits{};
  // The time sessions lapse by; empty: the steady clock. Tests set a clock they move.
  std::function<std::chrono::steady_clock::time_point()> clock{};
};

class SandboxServer {
 public:
  explicit SandboxServer(SandboxOptions options = {});
  ~SandboxServer();  // stops
  SandboxServer(const SandboxServer&) = delete;
  SandboxServer& operator=(const SandboxServer&) = delete;

  // Binds 127.0.0.1 and serves on a thread of its own. Throws std::runtime_error when the
  // port cannot be bound, std::logic_error when called twice.
  void Start();
  // Ends serving; waits for the requests in progress. Idempotent.
  void Stop();

  int Port() const;
  std::string PublisherHost() const;   // "pub.sandbox.localhost:PORT"
  std::string LoginHost() const;       // "login.sandbox.localhost:PORT"
  std::string FilterListHost() const;  // "www.sandbox.localhost:PORT"
  std::string SellerHost() const;      // "sell.sandbox.localhost:PORT"
  std::string BaseUrl() const;         // "http://pub.sandbox.localhost:PORT"
  std::string LoginUrl() const;        // the sign-in form
  std::string FilterListUrl() const;   // the filter keyword list

  // A signed-in session made without the form. `cookies` is cookie text in the order the
  // callback sets them ("cookie2=...; _tb_token_=...; t=..."), `token` the _tb_token_ value.
  struct Session {
    std::string cookies;
    std::string token;
  };
  Session CreateSession();
  // The PIDs of the ad zones of `userName`'s account, "mm_<member>_<site>_<adzone>"; the
  // sessions CreateSession makes are user "sandbox"'s.
  std::vector<std::string> AdZonePids(std::string_view userName) const;

  void SetFaults(const Faults& faults);  // any thread, any time
  Faults CurrentFaults() const;

  // Requests of /items/search.json received so far, whatever their answer.
  std::uint64_t SearchRequestCount() const;
  // Requests of the ad-zone and conversion services received so far.
  std::uint64_t PromotionRequestCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace corvane::sim
