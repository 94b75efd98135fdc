/*
 * Builds the sign-in page url and reads the publisher host's cookies from the browser store into a
 * session, merging the HttpOnly and script-visible answers into one text; CaptureSession copies
 * that session into the shared state.
 */
#include "auth/session_capture.h"

#include "web/cookie_text.h"

namespace corvane::auth {

std::string SignInUrl(const state::Configuration& configuration) {
  // Only the fixed parts of the redirect target are percent-encoded; sellerHost is placed between
  // them as it stands.
  return configuration.signInUrlBase +
         "/member/login.jhtml?style=minisimple&from=alimama&redirectURL=http%3A%2F%2F" +
         configuration.sellerHost + "%2Fauction%2Fmerchandise%2Fauction_list.htm&qq-pf-to=pcqq.c2c";
}

std::string ReadStoreCookies(const web::CookieStore& store, const std::string& host) {
  const std::string url = "http://" + host;
  std::string scriptVisible = store.CookiesFor(url, false);
  std::string withHttpOnly = store.CookiesFor(url, true);
  return web::MergeCookies(scriptVisible, withHttpOnly);
}

state::Session ReadSession(const web::CookieStore& store,
                           const state::Configuration& configuration) {
  state::Session session;
  session.cookies = ReadStoreCookies(store, configuration.publisherHost);
  // Not cut out up to the next ";": the token may be the last entry of the merged text.
  session.token = web::CookieValue(session.cookies, "_tb_token_").value_or("");
  return session;
}

void CaptureSession(state::SharedState& state, const web::CookieStore& store) {
  state::Session session = ReadSession(store, state.configuration);
  // Cookies and token are moved out of the local session, which is not read again.
  state.sessionCookies = std::move(session.cookies);
  state.sessionToken = std::move(session.token);
}

}  // namespace corvane::auth
