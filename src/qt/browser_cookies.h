// The bridge from the embedded browser's cookie jar to the program's cookie store: every
// cookie the browser profile sets (session and HttpOnly ones included) and every one it
// removes reaches the store, on the UI thread, for as long as `context` lives.
#pragma once

#include <QObject>
#include <string>
#include <vector>

#include "web/cookie_store.h"

class QWebEngineCookieStore;

namespace corvane::qt {

// Also asks the browser for the cookies it already holds.
void FeedCookieStore(QWebEngineCookieStore& browserCookies, web::CookieStore& store,
                     QObject& context);

// Sets `cookies` in the browser as if a page of `originUrl` ("http://host[:port]") had set
// them: a cookie whose domain is the host itself (no leading dot) is set for that host alone.
// The browser takes them on a thread of its own; the feed reports each once it is in.
void SetBrowserCookies(QWebEngineCookieStore& browserCookies,
                       const std::vector<web::StoredCookie>& cookies, const std::string& originUrl);

}  // namespace corvane::qt
