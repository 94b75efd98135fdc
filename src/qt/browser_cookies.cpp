#include "qt/browser_cookies.h"

#include <QDateTime>
#include <QNetworkCookie>
#include <QWebEngineCookieStore>

namespace corvane::qt {

namespace {

web::StoredCookie ToStoredCookie(const QNetworkCookie& cookie) {
  web::StoredCookie stored;
  stored.name = cookie.name().toStdString();
  stored.value = cookie.value().toStdString();
  // The browser names a host-only cookie's host, and a domain cookie's domain with a dot.
  stored.domain = cookie.domain().toStdString();
  stored.path = cookie.path().isEmpty() ? "/" : cookie.path().toStdString();
  if (!cookie.isSessionCookie()) {
    stored.expiry = std::chrono::system_clock::time_point(
        std::chrono::milliseconds(cookie.expirationDate().toMSecsSinceEpoch()));
  }
  stored.secure = cookie.isSecure();
  stored.httpOnly = cookie.isHttpOnly();
  return stored;
}

}  // namespace

void FeedCookieStore(QWebEngineCookieStore& browserCookies, web::CookieStore& store,
                     QObject& context) {
  QObject::connect(&browserCookies, &QWebEngineCookieStore::cookieAdded, &context,
                   [&store](const QNetworkCookie& cookie) { store.Set(ToStoredCookie(cookie)); });
  QObject::connect(&browserCookies, &QWebEngineCookieStore::cookieRemoved, &context,
                   [&store](const QNetworkCookie& cookie) {
                     const web::StoredCookie gone = ToStoredCookie(cookie);
                     store.Remove(gone.name, gone.domain, gone.path);
                   });
  browserCookies.loadAllCookies();
}

}  // namespace corvane::qt
