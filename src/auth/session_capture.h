// The sign-in: the page the authorization window opens, and the capture of the session from
// the browser's cookie store when the user confirms.
#pragma once

#include <string>

#include "state/configuration.h"
#include "state/shared_state.h"
#include "web/cookie_store.h"

namespace corvane::auth {

// The marketplace's sign-in page, which sends the browser on to the seller host's item list
// once the user has signed in.
std::string SignInUrl(const state::Configuration& configuration);

// Every cookie the store holds for "http://" + `host`: the answer with the HttpOnly cookies
// first, then the entries of the script-visible answer whose names it lacks (MergeCookies).
// Each answer is read whole, however long the session.
std::string ReadStoreCookies(const web::CookieStore& store, const std::string& host);

// The session the store holds for the publisher host: its cookies (ReadStoreCookies) and the
// value of their _tb_token_ entry, wherever it stands (empty without one).
state::Session ReadSession(const web::CookieStore& store,
                           const state::Configuration& configuration);

// The confirm button: SessionCookies becomes the store's cookies of the publisher host and
// SessionToken the value of their _tb_token_ entry, wherever it stands (empty without one).
// Runs on the UI thread before the main window exists, so no run reads them meanwhile.
void CaptureSession(state::SharedState& state, const web::CookieStore& store);

}  // namespace corvane::auth
