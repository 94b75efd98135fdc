// The cookie store that the sign-in reads: every cookie the embedded browser holds, fed by the
// browser profile (set and removed as the browser sets and removes them), answering for a URL
// the name=value text of the cookies a page of that URL would get. Thread-safe.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::web {

struct StoredCookie {
  std::string name;
  std::string value;  // bytes as the server sent them
  // The host it was set for ("pub.example.com": that host only), or with a leading dot the
  // domain it was set for (".example.com": that domain and every host under it).
  std::string domain;
  std::string path = "/";
  std::optional<std::chrono::system_clock::time_point> expiry;  // none: a session cookie
  bool secure = false;
  bool httpOnly = false;
};

class CookieStore {
 public:
  // Adds a cookie, or replaces the one of the same name, domain and path in its place.
  void Set(StoredCookie cookie);
  // Removes the cookie of that name, domain and path, if there is one.
  void Remove(std::string_view name, std::string_view domain, std::string_view path);

  // The cookies for `url` ("http://host[:port][/...]") joined by "; " in the order they were
  // first set: those whose domain matches the host, whose path is "/", that have not expired
  // at `now` and that are not secure-only (unless the URL is https); HttpOnly ones only when
  // asked for. Empty when there is none.
  std::string CookiesFor(
      std::string_view url, bool includeHttpOnly,
      std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) const;

  // Every cookie of that name whose domain matches the URL's host and whose path is "/",
  // expired and secure-only ones included: where a cookie of that name must be written so
  // that a page of the URL gets it.
  std::vector<StoredCookie> Named(std::string_view url, std::string_view name) const;

  std::size_t Size() const;

 private:
  mutable std::mutex mutex_;
  std::vector<StoredCookie> cookies_;  // guarded by mutex_
};

}  // namespace corvane::web
