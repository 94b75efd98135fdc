/*
 * Turns a cookie text into the cookie records to write into the browser for one host: each
 * distinct name is matched to every cookie the browser holds under it, which all take the new
 * value, or to one fresh record bound to the host.
 */
#include "auth/session_plant.h"

#include <algorithm>

#include "text/cp936.h"
#include "web/cookie_text.h"

namespace corvane::auth {

std::vector<web::StoredCookie> CookiesToPlant(const web::CookieStore& browser,
                                              std::string_view cookieText,
                                              const std::string& host) {
  const std::string url = "http://" + host;
  // The port is cut off for the cookie domain, so "host:8080" gives "host"; a host without ":" is
  // kept whole, since rfind then gives npos and substr takes everything.
  const std::string hostName = host.substr(0, host.rfind(':'));
  std::vector<std::string> names;
  std::vector<web::StoredCookie> plant;
  for (const std::string& entry : text::Split(cookieText, ";")) {
    const std::string name = web::CookieName(entry);
    if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) continue;
    names.push_back(name);
    const std::string value = web::CookieValue(cookieText, name).value_or("");
    std::vector<web::StoredCookie> held = browser.Named(url, name);
    // A name the browser does not hold gets one record with only name and domain set, so its path
    // and flags are the record's defaults.
    if (held.empty()) {
      web::StoredCookie fresh;
      fresh.name = name;
      fresh.domain = hostName;
      held.push_back(std::move(fresh));
    }
    for (web::StoredCookie& cookie : held) {
      cookie.value = value;
      // For the browser's session alone (its profile keeps nothing on disk anyway), so an
      // expired twin is written back alive.
      cookie.expiry.reset();
      plant.push_back(std::move(cookie));
    }
  }
  return plant;
}

}  // namespace corvane::auth
