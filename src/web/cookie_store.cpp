/*
 * Keeps every cookie in one vector guarded by a single mutex, so each public method locks it for
 * its whole walk. Set replaces a held cookie of the same name, path and case-insensitive domain in
 * its slot, and otherwise appends it, so the vector stays in the order cookies were first set.
 * CookiesFor and Named both reduce the URL to a lower-case host with PartsOf and test each
 * cookie's domain against it with DomainMatches.
 */
#include "web/cookie_store.h"

#include <algorithm>
#include <cctype>

namespace corvane::web {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

struct UrlParts {
  bool https = false;
  std::string host;  // lower-case, no port
};

UrlParts PartsOf(std::string_view url) {
  UrlParts parts;
  const std::string lower = Lower(url.substr(0, std::min<std::size_t>(url.size(), 8)));
  if (lower.starts_with("https://")) {
    parts.https = true;
    url.remove_prefix(8);
  } else if (lower.starts_with("http://")) {
    url.remove_prefix(7);
  }
  url = url.substr(0, url.find_first_of("/?#"));
  if (const std::size_t at = url.rfind('@'); at != std::string_view::npos) {
    url.remove_prefix(at + 1);
  }
  if (!url.empty() && url.front() == '[') {
    // A bracketed host keeps its closing ']'; without one, find gives npos, npos + 1 wraps to 0
    // and the host is empty.
    url = url.substr(0, url.find(']') + 1);
  } else {
    url = url.substr(0, url.find(':'));
  }
  parts.host = Lower(url);
  // A trailing dot is dropped so that "example.com." matches the same cookies as "example.com".
  if (!parts.host.empty() && parts.host.back() == '.') parts.host.pop_back();
  return parts;
}

bool DomainMatches(std::string_view cookieDomain, std::string_view host) {
  const std::string domain = Lower(cookieDomain);
  if (domain.empty()) return false;
  if (domain.front() != '.') return host == domain;
  const std::string_view bare = std::string_view(domain).substr(1);
  // The dot stays in the suffix test: ".example.com" matches "example.com" and "a.example.com" but
  // not "badexample.com".
  return host == bare || (host.size() > domain.size() && host.ends_with(domain));
}

bool SameCookie(const StoredCookie& cookie, std::string_view name, std::string_view domain,
                std::string_view path) {
  return cookie.name == name && Lower(cookie.domain) == Lower(domain) && cookie.path == path;
}

}  // namespace

void CookieStore::Set(StoredCookie cookie) {
  // An empty path is stored as "/" so that the cookie passes the "/" test of CookiesFor and Named;
  // Remove applies the same rule to find it.
  if (cookie.path.empty()) cookie.path = "/";
  std::lock_guard lock(mutex_);
  const auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const StoredCookie& held) {
    return SameCookie(held, cookie.name, cookie.domain, cookie.path);
  });
  if (same != cookies_.end()) {
    *same = std::move(cookie);
  } else {
    cookies_.push_back(std::move(cookie));
  }
}

void CookieStore::Remove(std::string_view name, std::string_view domain, std::string_view path) {
  if (path.empty()) path = "/";
  std::lock_guard lock(mutex_);
  std::erase_if(cookies_,
                [&](const StoredCookie& held) { return SameCookie(held, name, domain, path); });
}

std::string CookieStore::CookiesFor(std::string_view url, bool includeHttpOnly,
                                    std::chrono::system_clock::time_point now) const {
  const UrlParts parts = PartsOf(url);
  std::string text;
  std::lock_guard lock(mutex_);
  for (const StoredCookie& cookie : cookies_) {
    if (!DomainMatches(cookie.domain, parts.host) || cookie.path != "/") continue;
    // An expiry equal to `now` already counts as expired.
    if (cookie.expiry && *cookie.expiry <= now) continue;
    if (cookie.secure && !parts.https) continue;
    if (cookie.httpOnly && !includeHttpOnly) continue;
    if (!text.empty()) text += "; ";
    // A cookie without a name is sent as its value alone, as browsers do.
    if (!cookie.name.empty()) text.append(cookie.name).append("=");
    text += cookie.value;
  }
  return text;
}

std::vector<StoredCookie> CookieStore::Named(std::string_view url, std::string_view name) const {
  const UrlParts parts = PartsOf(url);
  std::vector<StoredCookie> named;
  std::lock_guard lock(mutex_);
  for (const StoredCookie& cookie : cookies_) {
    // Expiry, Secure and HttpOnly are not tested here, unlike CookiesFor.
    if (cookie.name == name && cookie.path == "/" && DomainMatches(cookie.domain, parts.host)) {
      named.push_back(cookie);
    }
  }
  return named;
}

std::size_t CookieStore::Size() const {
  std::lock_guard lock(mutex_);
  return cookies_.size();
}

}  // namespace corvane::web
