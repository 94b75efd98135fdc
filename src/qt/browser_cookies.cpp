/*
 * Converts cookies between the browser's QNetworkCookie and the program's StoredCookie. One
 * direction feeds the program's store from the browser's signals; the other plants stored cookies
 * into the browser. The feed keeps the store in step by setting a cookie on every addition and
 * removing it by name, domain and path on every removal.
 */
#include "qt/browser_cookies.h"

#include <QDateTime>
#include <QNetworkCookie>
#include <QUrl>
#include <QWebEngineCookieStore>

namespace corvane::qt {

namespace {

web::StoredCookie ToStoredCookie(const QNetworkCookie& cookie) {
  web::StoredCookie stored;
  stored.name = cookie.name().toStdString();
  stored.value = cookie.value().toStdString();
  // The browser names a host-only cookie's host, and a domain cookie's domain with a dot.
  stored.domain = cookie.domain().toStdString();
  // An added cookie and its later removal both pass through here, so both name the same path even
  // when the browser gives none.
  stored.path = cookie.path().isEmpty() ? "/" : cookie.path().toStdString();
  if (!cookie.isSessionCookie()) {
    // Session cookies keep no expiry; every other cookie stores the browser's expiry to the
    // millisecond.
    stored.expiry = std::chrono::system_clock::time_point(
        std::chrono::milliseconds(cookie.expirationDate().toMSecsSinceEpoch()));
  }
  stored.secure = cookie.isSecure();
  stored.httpOnly = cookie.isHttpOnly();
  return stored;
}

QNetworkCookie ToNetworkCookie(const web::StoredCookie& stored) {
  QNetworkCookie cookie(QByteArray::fromStdString(stored.name),
                        QByteArray::fromStdString(stored.value));
  // A host-only cookie is given no domain: the origin it is set for is its host.
  if (stored.domain.starts_with('.')) cookie.setDomain(QString::fromStdString(stored.domain));
  cookie.setPath(QString::fromStdString(stored.path));
  // A cookie with no stored expiry stays a session cookie in the browser.
  if (stored.expiry) {
    cookie.setExpirationDate(QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(stored.expiry->time_since_epoch())
            .count()));
  }
  cookie.setSecure(stored.secure);
  cookie.setHttpOnly(stored.httpOnly);
  return cookie;
}

}  // namespace

void SetBrowserCookies(QWebEngineCookieStore& browserCookies,
                       const std::vector<web::StoredCookie>& cookies,
                       const std::string& originUrl) {
  const QUrl origin = QUrl::fromEncoded(QByteArray::fromStdString(originUrl));
  // The browser takes a secure-only cookie only from a secure page of the host.
  QUrl secureOrigin = origin;
  secureOrigin.setScheme(QStringLiteral("https"));
  secureOrigin.setPort(-1);
  for (const web::StoredCookie& cookie : cookies) {
    browserCookies.setCookie(ToNetworkCookie(cookie), cookie.secure ? secureOrigin : origin);
  }
}

void FeedCookieStore(QWebEngineCookieStore& browserCookies, web::CookieStore& store,
                     QObject& context) {
  QObject::connect(&browserCookies, &QWebEngineCookieStore::cookieAdded, &context,
                   [&store](const QNetworkCookie& cookie) { store.Set(ToStoredCookie(cookie)); });
  QObject::connect(&browserCookies, &QWebEngineCookieStore::cookieRemoved, &context,
                   [&store](const QNetworkCookie& cookie) {
                     const web::StoredCookie gone = ToStoredCookie(cookie);
                     store.Remove(gone.name, gone.domain, gone.path);
                   });
  // This runs after both connections, so cookies already in the profile also arrive through
  // cookieAdded and reach the store.
  browserCookies.loadAllCookies();
}

}  // namespace corvane::qt
