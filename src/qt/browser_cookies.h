// The bridge from the embedded browser's cookie jar to the program's cookie store: every
// cookie the browser profile sets (session and HttpOnly ones included) and every one it
// removes reaches the store, on the UI thread, for as long as `context` lives.
#pragma once

#include <QObject>

#include "web/cookie_store.h"

class QWebEngineCookieStore;

namespace corvane::qt {

// Also asks the browser for the cookies it already holds.
void FeedCookieStore(QWebEngineCookieStore& browserCookies, web::CookieStore& store,
                     QObject& context);

}  // namespace corvane::qt
