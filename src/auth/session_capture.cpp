#include "auth/session_capture.h"

#include "web/cookie_text.h"

namespace corvane::auth {

std::string SignInUrl(const state::Configuration& configuration) {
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

void CaptureSession(state::SharedState& state, const web::CookieStore& store) {
  state.sessionCookies = ReadStoreCookies(store, state.configuration.publisherHost);
  // Not cut out up to the next ";": the token may be the last entry of the merged text.
  state.sessionToken = web::CookieValue(state.sessionCookies, "_tb_token_").value_or("");
}

}  // namespace corvane::auth
