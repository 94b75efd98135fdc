// The sandbox server on cpp-httplib: routing by host name, sign-in, item search with its
// session check and cookie renewals; the fault switches act through search_faults.h.
#include "sim/sandbox_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "sim/answer_json.h"
#include "sim/catalogue.h"
#include "sim/connection_pool.h"
#include "sim/guarded_server.h"
#include "sim/pages.h"
#include "sim/promotion_services.h"
#include "sim/search_faults.h"
#include "sim/search_query.h"
#include "sim/session_rules.h"
#include "sim/session_store.h"
#include "text/charset.h"
#include "text/percent_encoding.h"
#include "web/cookie_text.h"
#include "web/encoding.h"

namespace corvane::sim {

namespace {

// Every `busyEvery`th request of a service (counted by `number`) is answered 429 with
// Retry-After: 1 and the busy page; true when this one was.
bool AnsweredBusy(const Faults& current, std::uint64_t number, httplib::Response& response) {
  // A zero or negative busyEvery turns this off. With 3, the numbers 3, 6, 9 are answered busy,
  // because counters are pre-incremented and start at 1.
  if (current.busyEvery <= 0 || number % static_cast<std::uint64_t>(current.busyEvery) != 0) {
    return false;
  }
  response.status = 429;
  response.set_header("Retry-After", "1");
  response.set_content(MessageHtml("系统繁忙", "被挤爆了，请稍后重试。"), kHtml);
  return true;
}

// The server binds the loopback address only.
constexpr const char* kLoopback = "127.0.0.1";
// The library listens with a backlog of 5; connections opened in a burst would wait for the
// kernel's retry of their SYN (a second or more) behind it.
constexpr int kListenBacklog = 1024;
// Requests are routed by these names in the Host header. A client reaches them through the bound
// port.
constexpr std::string_view kPublisherName = "pub.sandbox.localhost";
constexpr std::string_view kLoginName = "login.sandbox.localhost";
constexpr std::string_view kFilterListName = "www.sandbox.localhost";
constexpr std::string_view kSellerName = "sell.sandbox.localhost";
// The page the sign-in form's redirectURL names on the seller host.
constexpr std::string_view kSellerPagePath = "/auction/merchandise/auction_list.htm";
// Serves both as the Domain of renewed cookies and as the test of whether a request came through a
// sandbox name.
constexpr std::string_view kCookieDomainSuffix = ".sandbox.localhost";
// Renewals: every 5th answer of a session sets "t", every 10th also an HttpOnly cookie.
constexpr std::uint64_t kRenewEvery = 5;
// Answer 10 of a session is a multiple of both, so it sets both "t" and "isg".
constexpr std::uint64_t kHttpOnlyRenewEvery = 10;

// kAbsent is kept apart from kUnknown because OnHost lets a request with no Host header through on
// any route.
enum class HostKind { kPublisher, kLogin, kFilterList, kSeller, kUnknown, kAbsent };

// The Host header's name, lower-case and without the port.
HostKind HostOf(const httplib::Request& request) {
  if (!request.has_header("Host")) return HostKind::kAbsent;
  std::string host = request.get_header_value("Host");
  // A bracketed IPv6 literal is kept up to its ']', so its colons are not taken for the port:
  // "[::1]:8080" becomes "[::1]". Without a ']', find gives npos, npos + 1 is 0, and the host
  // becomes empty, which counts as kUnknown.
  if (!host.empty() && host.front() == '[') {
    host = host.substr(0, host.find(']') + 1);
  } else {
    // With no colon, find gives npos and the whole name is kept.
    host = host.substr(0, host.find(':'));
  }
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (!host.empty() && host.back() == '.') host.pop_back();  // "pub.sandbox.localhost."
  if (host == kPublisherName || host == "127.0.0.1" || host == "localhost") {
    return HostKind::kPublisher;
  }
  if (host == kLoginName) return HostKind::kLogin;
  if (host == kFilterListName) return HostKind::kFilterList;
  if (host == kSellerName) return HostKind::kSeller;
  return HostKind::kUnknown;
}

bool IsSandboxName(const httplib::Request& request) {
  std::string host = request.get_header_value("Host");
  host = host.substr(0, host.find(':'));
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return host.ends_with(kCookieDomainSuffix);
}

// Every Cookie header of the request, as one cookie text.
std::string CookieHeader(const httplib::Request& request) {
  // Several Cookie headers are joined with "; ", so CookieValue finds a cookie in any of them.
  std::string cookies;
  const std::size_t count = request.get_header_value_count("Cookie");
  for (std::size_t i = 0; i < count; ++i) {
    if (!cookies.empty()) cookies += "; ";
    cookies += request.get_header_value("Cookie", i);
  }
  return cookies;
}

// A cookie value that changes with every renewal and cannot be guessed from the session id.
std::string RenewalValue(const Session& session, std::uint64_t answer, std::uint64_t salt) {
  // The salt keeps "t" (1) and "isg" (2) apart for the same answer. The hash runs over the session
  // id and then the answer number, and is printed as 16 lowercase hex digits.
  std::uint64_t hash = 0xcbf29ce484222325ULL ^ salt;
  for (const unsigned char c : session.id) hash = (hash ^ c) * 0x100000001b3ULL;
  hash = (hash ^ answer) * 0x100000001b3ULL;
  hash ^= hash >> 29;
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(hash));
  return buffer;
}

// The cookies the sign-in's callback sets, as one cookie text in their order.
std::string SessionCookieText(const Session& session) {
  // The "t" value for answer 0 is what Callback sets, so this text matches a browser's cookies
  // just after sign-in.
  return "cookie2=" + session.id + "; _tb_token_=" + session.token +
         "; t=" + RenewalValue(session, 0, 1);
}

// Every kind other than login, filter list and seller, including unknown and absent, names the
// publisher host.
std::string_view NameOf(HostKind host) {
  switch (host) {
    case HostKind::kLogin:
      return kLoginName;
    case HostKind::kFilterList:
      return kFilterListName;
    case HostKind::kSeller:
      return kSellerName;
    default:
      return kPublisherName;
  }
}

// The member number of the session's account, as the platform gives each account one: the
// same for every session of a user, so their ad zones (and PIDs) stay theirs.
std::uint64_t MemberIdOf(std::string_view userName) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const unsigned char c : userName) hash = (hash ^ c) * 0x100000001b3ULL;
  // The result always falls in [100000000, 999999999]. It depends on the user name alone, so every
  // session of one name shares the same ad zones.
  return 100000000 + (hash ^ (hash >> 29)) % 900000000;
}
std::uint64_t MemberIdOf(const Session& session) {
  return MemberIdOf(session.userName);
}

// A text the client sent as typed: UTF-8, or CP936 made UTF-8.
std::string TypedText(std::string text) {
  // ASCII is valid UTF-8 and passes unchanged; only bytes that are not valid UTF-8 are read as
  // CP936.
  return text::IsValidUtf8(text) ? text : text::Cp936ToUtf8(text);
}

void WrongHost(httplib::Response& response, std::string_view expected) {
  response.status = 404;
  response.set_content(MessageHtml("404", "此地址只在 " + std::string(expected) + " 上提供。"),
                       kHtml);
}

}  // namespace

struct SandboxServer::Impl {
  // The session store holds up to 10000 sessions and shares the injected clock with Now().
  explicit Impl(SandboxOptions options)
      : options(options),
        http(options.limits),
        sessions(10000, options.clock),
        faults(options.faults) {}

  // Uses the bound port, so before Start sets it the result carries ":0".
  std::string Host(std::string_view name) const {
    return std::string(name) + ":" + std::to_string(port);
  }
  std::string LoginUrl() const { return "http://" + Host(kLoginName) + "/member/login.jhtml"; }

  using Handler = void (Impl::*)(const httplib::Request&, httplib::Response&);
  // The handler for requests to `host` (or without a Host header); other hosts get a 404 that
  // names the host serving the path.
  httplib::Server::Handler OnHost(HostKind host, Handler handle);
  void Route();
  // Early faults, the answer, delivery faults.
  void Search(const httplib::Request& request, httplib::Response& response);
  // The platform's answer to the search: its items, or that nobody is signed in; renewed
  // session cookies go on `response`.
  std::shared_ptr<const std::string> Answer(const httplib::Request& request,
                                            const SearchQuery& query, const SearchFaults& hits,
                                            const Faults& current, httplib::Response& response);
  // The promotion services: counted, faulted, busy, signed in and checked as the search is;
  // `answer` makes the answer for the signed-in member.
  void Promotion(const httplib::Request& request, httplib::Response& response,
                 const std::function<std::string(std::uint64_t memberId)>& answer);
  void AdZoneList(const httplib::Request& request, httplib::Response& response);
  void AdZoneCreate(const httplib::Request& request, httplib::Response& response);
  void AuctionCode(const httplib::Request& request, httplib::Response& response);
  // The keep-alive call: who is signed in; renews the session as a search does.
  void Context(const httplib::Request& request, httplib::Response& response);
  // The check page and its form's answer, which sets x5sec for the publisher host.
  void CheckPage(const httplib::Request& request, httplib::Response& response);
  void CheckSubmit(const httplib::Request& request, httplib::Response& response);
  // The session of the request's cookie2 while it is still signed in.
  std::shared_ptr<sim::Session> SignedInSession(const httplib::Request& request,
                                                const Faults& current) const;
  // How the search and the promotion services let a request in: its session, signed in and
  // named by its _tb_token_ (none: signed out), and the check it must pass first, if any.
  struct Admission {
    std::shared_ptr<sim::Session> session;
    std::string checkUrl;
  };
  Admission Admit(const httplib::Request& request, const Faults& current);
  // An injected clock lets tests move time and expire sessions without waiting.
  std::chrono::steady_clock::time_point Now() const {
    return options.clock ? options.clock() : std::chrono::steady_clock::now();
  }
  // "http://" and the host the request named (a publisher host), for links back to it.
  std::string PublisherOrigin(const httplib::Request& request) const;
  void LoginForm(const httplib::Request& request, httplib::Response& response);
  void LoginSubmit(const httplib::Request& request, httplib::Response& response);
  void Callback(const httplib::Request& request, httplib::Response& response);
  // A fresh signed-in session's cookie text, one line, as --session-file holds it.
  void SessionHandout(const httplib::Request& request, httplib::Response& response);
  void Home(const httplib::Request& request, httplib::Response& response);
  void SellerPage(const httplib::Request& request, httplib::Response& response);
  // Where the callback sends the browser: the form's redirect target when it is the seller
  // page of this sandbox (with a ticket that signs the seller host in), else the publisher's
  // front page.
  std::string AfterSignIn(std::string_view redirectTarget, const std::string& userName);
  void FilterList(const httplib::Request& request, httplib::Response& response);
  std::shared_ptr<sim::Session> SessionOf(const httplib::Request& request) const;
  // A copy is taken under the lock, so a handler keeps one consistent snapshot even if SetFaults
  // replaces the faults meanwhile.
  Faults CurrentFaults() const {
    std::lock_guard lock(faultsMutex);
    return faults;
  }
  // False when Stop() began during the wait.
  bool Wait(int milliseconds);

  SandboxOptions options;
  GuardedServer http;
  std::thread listener;
  int port = 0;
  bool started = false;
  bool stopped = false;

  Catalogue catalogue;
  SessionStore sessions;
  // Converted once at construction and served as these same bytes every time.
  const std::string filterListCp936 = text::Utf8ToCp936(kFilterKeywordsUtf8);
  // Handler threads update these counters concurrently, so they are atomic. Pre-increment gives
  // each request a number starting at 1.
  std::atomic<std::uint64_t> searchCount{0};
  std::atomic<std::uint64_t> promotionCount{0};
  AdZoneBook adZones;

  mutable std::mutex faultsMutex;
  Faults faults;

  std::mutex stopMutex;
  std::condition_variable stopSignal;
  bool stopping = false;
};

// True when the full time passed. False as soon as Stop sets `stopping`, because wait_for with a
// predicate returns the predicate's value. This lets fault delays end early on shutdown.
bool SandboxServer::Impl::Wait(int milliseconds) {
  std::unique_lock lock(stopMutex);
  return !stopSignal.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [this] { return stopping; });
}

std::shared_ptr<sim::Session> SandboxServer::Impl::SessionOf(
    const httplib::Request& request) const {
  // Sessions are found only through cookie2. The result is null when that cookie is missing or the
  // store does not know its id.
  const std::optional<std::string> id = web::CookieValue(CookieHeader(request), "cookie2");
  return id ? sessions.Find(*id) : nullptr;
}

httplib::Server::Handler SandboxServer::Impl::OnHost(HostKind host, Handler handle) {
  return [this, host, handle](const httplib::Request& request, httplib::Response& response) {
    const HostKind given = HostOf(request);
    // A request for the wrong host gets a 404 naming the right one. A request without any Host
    // header is served.
    if (given != host && given != HostKind::kAbsent) return WrongHost(response, NameOf(host));
    (this->*handle)(request, response);
  };
}

void SandboxServer::Impl::Route() {
  http.Get("/items/search.json", OnHost(HostKind::kPublisher, &Impl::Search));
  http.Get("/member/login.jhtml", OnHost(HostKind::kLogin, &Impl::LoginForm));
  http.Post("/member/login.jhtml", OnHost(HostKind::kLogin, &Impl::LoginSubmit));
  http.Get("/sandbox/callback", OnHost(HostKind::kPublisher, &Impl::Callback));
  http.Get("/sandbox/session", OnHost(HostKind::kPublisher, &Impl::SessionHandout));
  http.Get("/common/getUnionPubContextInfo.json", OnHost(HostKind::kPublisher, &Impl::Context));
  http.Get("/common/adzone/newSelfAdzone2.json", OnHost(HostKind::kPublisher, &Impl::AdZoneList));
  http.Post("/common/adzone/selfAdzoneCreate.json",
            OnHost(HostKind::kPublisher, &Impl::AdZoneCreate));
  http.Get("/common/code/getAuctionCode.json", OnHost(HostKind::kPublisher, &Impl::AuctionCode));
  http.Get("/punish", OnHost(HostKind::kPublisher, &Impl::CheckPage));
  http.Post("/punish", OnHost(HostKind::kPublisher, &Impl::CheckSubmit));
  http.Get(std::string(kSellerPagePath), OnHost(HostKind::kSeller, &Impl::SellerPage));
  http.Get("/keywords/guolv.txt", OnHost(HostKind::kFilterList, &Impl::FilterList));
  // The front page of each host.
  http.Get("/", [this, home = OnHost(HostKind::kPublisher, &Impl::Home)](const httplib::Request& rq,
                                                                         httplib::Response& rs) {
    if (HostOf(rq) == HostKind::kLogin) {
      LoginForm(rq, rs);
    } else if (HostOf(rq) == HostKind::kSeller) {
      SellerPage(rq, rs);
    } else {
      home(rq, rs);
    }
  });
}

void SandboxServer::Impl::Search(const httplib::Request& request, httplib::Response& response) {
  // Every search advances the count, including faulted ones, so fault schedules and busy answers
  // count all requests.
  const std::uint64_t number = ++searchCount;
  const SearchQuery query = ReadSearchQuery(request.params);
  const Faults current = CurrentFaults();
  const SearchFaults hits = FaultsFor(current, query.keyword, number);
  const StoppableWait wait = [this](int milliseconds) { return Wait(milliseconds); };
  // Early faults take precedence over the busy answer, and both come before any work on the answer
  // itself.
  if (SettledByEarlyFault(hits, request, response, wait)) return;
  if (AnsweredBusy(current, number, response)) return;
  Deliver(hits, Answer(request, query, hits, current, response), response, wait);
}

std::shared_ptr<const std::string> SandboxServer::Impl::Answer(const httplib::Request& request,
                                                               const SearchQuery& query,
                                                               const SearchFaults& hits,
                                                               const Faults& current,
                                                               httplib::Response& response) {
  // Items are looked up first because the search URL uses the catalogue's keyword text, not the
  // query's.
  const std::shared_ptr<const KeywordItems> items =
      catalogue.ItemsFor(query.keyword, current.newItems);
  // Every byte except letters, digits and -._~ is percent-encoded, so spaces and non-ASCII
  // keywords are escaped.
  const std::string searchUrl =
      "/items/search.json?q=" + text::PercentEncode(items->keyword, [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
      });
  const Admission admitted = Admit(request, current);
  // Signed out is still an answer in the platform's format, carrying the requested page numbers
  // and the search URL.
  if (!admitted.session) {
    PageInfo info;
    info.page = query.page;
    info.perPageSize = query.perPageSize;
    return std::make_shared<const std::string>(NotLoginAnswerJson(info, searchUrl));
  }
  // While a check is pending, the answer carries the check URL instead of items, and the session's
  // answer count does not advance.
  if (!admitted.checkUrl.empty()) {
    return std::make_shared<const std::string>(CheckAnswerJson(admitted.checkUrl));
  }
  const std::shared_ptr<sim::Session>& session = admitted.session;
  PageSlice page = SelectPage(*items, query);
  // A fault in `hits` may inflate the page before it is serialized.
  PadToHugeBody(hits, *items, page);
  auto body = std::make_shared<const std::string>(
      SearchAnswerJson(page.info, searchUrl, page.itemJson, page.bytes));

  // Counts only answers with items, per session. Cookie renewals are keyed to this count, not to
  // the global search number.
  const std::uint64_t answer = ++session->answers;
  if (answer % kRenewEvery == 0) {
    std::string cookie = "t=" + RenewalValue(*session, answer, 1) + "; Path=/";
    // The Domain is added only for requests that came through a sandbox name.
    if (IsSandboxName(request)) cookie += "; Domain=" + std::string(kCookieDomainSuffix);
    response.set_header("Set-Cookie", cookie);
  }
  if (answer % kHttpOnlyRenewEvery == 0) {
    // set_header adds another header rather than replacing one, so at answer 10 both Set-Cookie
    // headers are sent.
    response.set_header("Set-Cookie", "isg=" + RenewalValue(*session, answer, 2) +
                                          "; Expires=Thu, 31 Dec 2099 23:59:59 GMT; Path=/; "
                                          "HttpOnly");
  }
  return body;
}

SandboxServer::Impl::Admission SandboxServer::Impl::Admit(const httplib::Request& request,
                                                          const Faults& current) {
  std::shared_ptr<sim::Session> session = SessionOf(request);
  const std::string token = request.get_param_value("_tb_token_");
  // Any one of these counts as signed out: no session, an empty or mismatched _tb_token_ query
  // parameter, or a session past its lifetime. The token comes from the query, not from the
  // cookie.
  if (!session || token.empty() || token != session->token ||
      !StillSignedIn(*session, current.sessionLifetimeSeconds, Now())) {
    return {};
  }
  const std::string x5sec = web::CookieValue(CookieHeader(request), "x5sec").value_or("");
  // NeedsCheck decides from the session, checkEvery and the x5sec cookie the request sent.
  if (!NeedsCheck(*session, current.checkEvery, x5sec)) return {std::move(session), {}};
  std::string checkUrl =
      PublisherOrigin(request) + "/punish?x5secdata=" + sessions.OpenCheck(session);
  return {std::move(session), std::move(checkUrl)};
}

// Unlike Admit, this needs no _tb_token_ parameter and never asks for a check.
std::shared_ptr<sim::Session> SandboxServer::Impl::SignedInSession(const httplib::Request& request,
                                                                   const Faults& current) const {
  std::shared_ptr<sim::Session> session = SessionOf(request);
  if (session && !StillSignedIn(*session, current.sessionLifetimeSeconds, Now())) return nullptr;
  return session;
}

std::string SandboxServer::Impl::PublisherOrigin(const httplib::Request& request) const {
  const std::string named = request.get_header_value("Host");
  // Without a Host header, the publisher name with the bound port is used.
  return "http://" + (named.empty() ? Host(kPublisherName) : named);
}

void SandboxServer::Impl::Context(const httplib::Request& request, httplib::Response& response) {
  const std::shared_ptr<sim::Session> session = SignedInSession(request, CurrentFaults());
  // Signed out or expired gets the signed-out context rather than an error status.
  if (!session) return response.set_content(SignedOutContextJson(), kJson);
  response.set_content(SignedInContextJson(MemberIdOf(*session), session->userName), kJson);
}

void SandboxServer::Impl::Promotion(
    const httplib::Request& request, httplib::Response& response,
    const std::function<std::string(std::uint64_t memberId)>& answer) {
  const std::uint64_t number = ++promotionCount;
  const Faults current = CurrentFaults();
  // Faults kept for chosen keywords leave these services alone.
  const SearchFaults hits = FaultsFor(current, "", number);
  const StoppableWait wait = [this](int milliseconds) { return Wait(milliseconds); };
  if (SettledByEarlyFault(hits, request, response, wait)) return;
  if (AnsweredBusy(current, number, response)) return;
  const Admission admitted = Admit(request, current);
  // `answer` runs only for an admitted session with no pending check, so AdZoneCreate stores
  // nothing for other requests.
  const std::string body = !admitted.session            ? RefusalJson("nologin")
                           : !admitted.checkUrl.empty() ? CheckAnswerJson(admitted.checkUrl)
                                                        : answer(MemberIdOf(*admitted.session));
  Deliver(hits, std::make_shared<const std::string>(std::move(body)), response, wait);
}

void SandboxServer::Impl::AdZoneList(const httplib::Request& request, httplib::Response& response) {
  Promotion(request, response,
            [this](std::uint64_t memberId) { return AdZoneListJson(adZones.Account(memberId)); });
}

void SandboxServer::Impl::AdZoneCreate(const httplib::Request& request,
                                       httplib::Response& response) {
  // The lambda runs inside Promotion, while `request` is still alive.
  Promotion(request, response, [&](std::uint64_t memberId) {
    // Only the "add" action is served; anything else is refused before the book is touched.
    if (request.get_param_value("selectact") != "add") return RefusalJson("参数错误");
    const AdZoneBook::Created created =
        adZones.Create(memberId, request.get_param_value("siteid"),
                       TypedText(request.get_param_value("newadzonename")));
    if (!created.errorUtf8.empty()) return RefusalJson(created.errorUtf8);
    // Create has already checked the site, so the account's own site id is the one reported.
    return AdZoneCreatedJson(adZones.Account(memberId).siteId, created.adZoneId);
  });
}

void SandboxServer::Impl::AuctionCode(const httplib::Request& request,
                                      httplib::Response& response) {
  Promotion(request, response, [&](std::uint64_t memberId) {
    const std::string auctionId = request.get_param_value("auctionid");
    std::optional<Item> item;
    // An unparseable id skips the catalogue lookup. AuctionCodeJson then answers with no links.
    if (const std::optional<std::uint64_t> id = IdOf(auctionId)) item = catalogue.FindItem(*id);
    return AuctionCodeJson(adZones.Account(memberId), request.get_param_value("siteid"),
                           request.get_param_value("adzoneid"), auctionId, item ? &*item : nullptr);
  });
}

void SandboxServer::Impl::CheckPage(const httplib::Request& request, httplib::Response& response) {
  const std::string data = request.get_param_value("x5secdata");
  // Data that was never opened, or was already passed, gets a 400 instead of the form.
  if (!sessions.CheckOpen(data)) {
    response.status = 400;
    response.set_content(MessageHtml("验证失败", "验证链接无效或已使用。"), kHtml);
    return;
  }
  response.set_content(CheckPageHtml(data), kHtml);
}

void SandboxServer::Impl::CheckSubmit(const httplib::Request& request,
                                      httplib::Response& response) {
  const std::shared_ptr<sim::Session> session =
      sessions.PassCheck(request.get_param_value("x5secdata"));
  if (!session) {
    response.status = 400;
    response.set_content(MessageHtml("验证失败", "验证链接无效或已使用。"), kHtml);
    return;
  }
  std::string x5sec;
  {
    // The value is read under the session's own mutex, since other requests share the session.
    std::lock_guard lock(session->mutex);
    x5sec = session->x5sec;
  }
  // For the publisher host alone, as the platform sets it.
  response.set_header("Set-Cookie", "x5sec=" + x5sec + "; Path=/");
  response.set_content(CheckPassedHtml(), kHtml);
}

void SandboxServer::Impl::LoginForm(const httplib::Request& request, httplib::Response& response) {
  // Opens with no error and no name. A redirectURL from the query is carried into the form's
  // hidden field.
  response.set_content(LoginFormHtml("", "", request.get_param_value("redirectURL")), kHtml);
}

void SandboxServer::Impl::LoginSubmit(const httplib::Request& request,
                                      httplib::Response& response) {
  std::string userName = request.get_param_value("username");
  // Only spaces and tabs are trimmed, from both ends: "  bob\t" becomes "bob".
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!userName.empty() && blank(userName.back())) userName.pop_back();
  userName.erase(userName.begin(), std::find_if_not(userName.begin(), userName.end(), blank));
  if (!text::IsValidUtf8(userName)) userName = text::Cp936ToUtf8(userName);
  const std::string redirectTarget = request.get_param_value("redirectURL");
  // The name is tested after trimming. The password is not trimmed, and any non-empty one is
  // accepted.
  if (userName.empty() || request.get_param_value("password").empty()) {
    response.set_content(LoginFormHtml(userName.empty() ? "请输入账户名。" : "请输入密码。",
                                       userName, redirectTarget),
                         kHtml);
    return;
  }
  const std::string ticket = sessions.IssueTicket(userName);
  // login_sid holds 16 characters of the ticket, starting at its fourth.
  response.set_header("Set-Cookie", "login_sid=" + ticket.substr(3, 16) + "; Path=/; HttpOnly");
  // The callback runs on the publisher host, so the session cookies it sets belong there.
  std::string callback = "http://" + Host(kPublisherName) + "/sandbox/callback?ticket=" + ticket;
  if (!redirectTarget.empty()) {
    // The target is URL-encoded, so its own query survives inside the callback's query.
    callback += "&redirect=" + web::UrlEncode(redirectTarget, true);
  }
  response.set_redirect(callback);
}

std::string SandboxServer::Impl::AfterSignIn(std::string_view redirectTarget,
                                             const std::string& userName) {
  const std::string sellerPage = "http://" + Host(kSellerName) + std::string(kSellerPagePath);
  // Only an exact match, port included, goes back to the seller page. Anything else, empty
  // included, goes to the publisher's front page.
  if (redirectTarget != sellerPage) return "http://" + Host(kPublisherName) + "/";
  // A second ticket for the same user lets SellerPage open a session of the seller host.
  return sellerPage + "?ticket=" + sessions.IssueTicket(userName);
}

void SandboxServer::Impl::Callback(const httplib::Request& request, httplib::Response& response) {
  const std::shared_ptr<sim::Session> session =
      sessions.RedeemTicket(request.get_param_value("ticket"));
  // Tickets are redeemed once; an unknown or reused ticket gets a 403.
  if (!session) {
    response.status = 403;
    response.set_content(MessageHtml("登录失败", "登录凭证无效或已使用，请重新登录。"), kHtml);
    return;
  }
  // cookie2 is HttpOnly, while _tb_token_ stays readable so a client can send it as a query
  // parameter.
  response.set_header("Set-Cookie", "cookie2=" + session->id + "; Path=/; HttpOnly");
  response.set_header("Set-Cookie", "_tb_token_=" + session->token + "; Path=/");
  response.set_header("Set-Cookie", "t=" + RenewalValue(*session, 0, 1) + "; Path=/");
  response.set_redirect(AfterSignIn(request.get_param_value("redirect"), session->userName));
}

void SandboxServer::Impl::SessionHandout(const httplib::Request&, httplib::Response& response) {
  // Opened as a sign-in opens one, so that a loop of requests makes room for itself by
  // evicting the oldest of them instead of exhausting memory.
  const std::shared_ptr<sim::Session> session = sessions.CreateEvictableSession("sandbox");
  response.set_header("Cache-Control", "no-store");
  // no-store keeps each handout from being cached. The text is one line ending in a newline.
  response.set_content(SessionCookieText(*session) + "\n", "text/plain; charset=utf-8");
}

void SandboxServer::Impl::SellerPage(const httplib::Request& request, httplib::Response& response) {
  // The ticket of a fresh sign-in opens a session of the seller host; later visits show it.
  std::shared_ptr<sim::Session> session = SessionOf(request);
  // An invalid ticket leaves the session from the cookie, if there is one, unchanged.
  if (request.has_param("ticket")) {
    if (auto opened = sessions.RedeemTicket(request.get_param_value("ticket"))) {
      session = opened;
      response.set_header("Set-Cookie", "cookie2=" + session->id + "; Path=/; HttpOnly");
    }
  }
  response.set_content(PublisherHomeHtml(session ? &session->userName : nullptr, LoginUrl()),
                       kHtml);
}

void SandboxServer::Impl::Home(const httplib::Request& request, httplib::Response& response) {
  const std::shared_ptr<sim::Session> session = SessionOf(request);
  response.set_content(PublisherHomeHtml(session ? &session->userName : nullptr, LoginUrl()),
                       kHtml);
}

void SandboxServer::Impl::FilterList(const httplib::Request&, httplib::Response& response) {
  // CP936 bytes, labelled gbk for the client.
  response.set_content(filterListCp936, "text/plain; charset=gbk");
}

SandboxServer::SandboxServer(SandboxOptions options) : impl_(std::make_unique<Impl>(options)) {}

SandboxServer::~SandboxServer() {
  // Stop does nothing if the server never started or already stopped, so destruction is always
  // allowed.
  Stop();
}

void SandboxServer::Start() {
  Impl& impl = *impl_;
  // A server starts at most once; a second Start throws even after Stop.
  if (impl.started) throw std::logic_error("the sandbox server was already started");
  // Port 0 asks for any free port below.
  if (impl.options.port < 0 || impl.options.port > 65535) {
    throw std::runtime_error("invalid port " + std::to_string(impl.options.port));
  }
  impl.started = true;

  // Not the library's default, which also sets SO_REUSEPORT and so lets a second server
  // share a port that is in use.
  socket_t listening = INVALID_SOCKET;
  // Sets SO_REUSEADDR only, and records the socket so that its backlog can be raised after the
  // bind.
  impl.http.set_socket_options([&listening](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listening = sock;
  });
  // At least two worker threads are used, whatever the options say.
  const std::size_t threads = static_cast<std::size_t>(std::max(2, impl.options.threads));
  impl.http.new_task_queue = [threads] { return new ConnectionPool(threads); };
  impl.http.set_tcp_nodelay(true);
  impl.Route();

  if (impl.options.port == 0) {
    impl.port = impl.http.bind_to_any_port(kLoopback);
  } else if (impl.http.bind_to_port(kLoopback, impl.options.port)) {
    impl.port = impl.options.port;
  } else {
    impl.port = -1;
  }
  // Calling listen again on the bound socket raises the library's backlog to kListenBacklog.
  if (impl.port > 0 && listening != INVALID_SOCKET) ::listen(listening, kListenBacklog);
  // After a failed bind the port is reset to 0, so Port() never reports -1.
  if (impl.port <= 0) {
    impl.port = 0;
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(impl.options.port) +
                             " (port in use or not permitted)");
  }
  // The listener thread runs the accept loop until Stop calls http.stop().
  impl.listener = std::thread([&impl] { impl.http.listen_after_bind(); });
  // stop() before the listener runs would be lost, so Start returns only once it runs.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Polls every millisecond for up to 30 seconds.
  while (!impl.http.is_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!impl.http.is_running()) {
    // Stop joins the thread, because `started` is already set.
    Stop();
    throw std::runtime_error("the sandbox server did not start listening");
  }
}

void SandboxServer::Stop() {
  Impl& impl = *impl_;
  // Does nothing before Start and nothing when called a second time.
  if (!impl.started || impl.stopped) return;
  impl.stopped = true;
  {
    std::lock_guard lock(impl.stopMutex);
    // `stopping` is set under the lock, so a Wait about to check it cannot miss the notify.
    impl.stopping = true;
  }
  // Pending fault delays are woken first, so their handlers can finish while the server shuts
  // down.
  impl.stopSignal.notify_all();
  impl.http.stop();
  if (impl.listener.joinable()) impl.listener.join();
}

int SandboxServer::Port() const {
  return impl_->port;
}
std::string SandboxServer::PublisherHost() const {
  return impl_->Host(kPublisherName);
}
std::string SandboxServer::LoginHost() const {
  return impl_->Host(kLoginName);
}
std::string SandboxServer::FilterListHost() const {
  return impl_->Host(kFilterListName);
}
std::string SandboxServer::SellerHost() const {
  return impl_->Host(kSellerName);
}
std::string SandboxServer::BaseUrl() const {
  return "http://" + PublisherHost();
}
std::string SandboxServer::LoginUrl() const {
  return impl_->LoginUrl();
}
std::string SandboxServer::FilterListUrl() const {
  return "http://" + FilterListHost() + "/keywords/guolv.txt";
}

SandboxServer::Session SandboxServer::CreateSession() {
  // Unlike SessionHandout, this uses CreateSession rather than the evictable kind. The token is
  // returned on its own because requests must also send it as the _tb_token_ parameter.
  const std::shared_ptr<sim::Session> session = impl_->sessions.CreateSession("sandbox");
  return {SessionCookieText(*session), session->token};
}

std::vector<std::string> SandboxServer::AdZonePids(std::string_view userName) const {
  // Uses the same member id that sessions of `userName` get, so the PIDs include any zones created
  // through those sessions.
  const PublisherAccount account = impl_->adZones.Account(MemberIdOf(userName));
  std::vector<std::string> pids;
  for (const AdZone& zone : account.adZones) {
    pids.push_back(PidText(account, zone.id));
  }
  return pids;
}

void SandboxServer::SetFaults(const Faults& faults) {
  // The whole fault set is replaced. Each request reads one snapshot when it begins, so the change
  // applies only to requests that start afterwards.
  std::lock_guard lock(impl_->faultsMutex);
  impl_->faults = faults;
}

Faults SandboxServer::CurrentFaults() const {
  return impl_->CurrentFaults();
}

std::uint64_t SandboxServer::SearchRequestCount() const {
  return impl_->searchCount;
}

std::uint64_t SandboxServer::PromotionRequestCount() const {
  return impl_->promotionCount;
}

}  // namespace corvane::sim
