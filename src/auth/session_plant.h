// The run's session written back into the browser before the authorization window opens again:
// its cookies were renewed by every answer since the sign-in, so they are newer than what the
// browser holds, and a check passed in the browser must be passed for this very session.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "web/cookie_store.h"

namespace corvane::auth {

// The cookies to set in the browser so that a page of "http://" + `host` gets the entries of
// `cookieText` (CP936, "a=1; b=2"): a cookie the browser already holds under that name for
// the host keeps its domain, path and flags and takes the new value (every such cookie, so no
// stale twin is sent beside it); a new name becomes a session cookie of the host alone. Of
// several entries of one name the first counts, as CookieValue reads it; an entry without a
// name is left out.
std::vector<web::StoredCookie> CookiesToPlant(const web::CookieStore& browser,
                                              std::string_view cookieText, const std::string& host);

}  // namespace corvane::auth
