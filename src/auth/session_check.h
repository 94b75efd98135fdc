// The keep-alive call: the publisher site's context service, which clients of the platform ask
// every few minutes so that an idle session is not signed out, and what its answer says of
// the session.
#pragma once

#include <string>
#include <string_view>

#include "state/configuration.h"

namespace corvane::auth {

enum class SessionCheck {
  kSignedIn,   // the answer names the member (data.memberid or data.mmNick)
  kSignedOut,  // data.noLogin is true, or the platform's "nologin" failure
  kUnknown,    // no answer, or one that says neither (a busy page, a network fault)
};

std::string ContextInfoUrl(const state::Configuration& configuration);

// `body` as received (UTF-8 JSON).
SessionCheck ReadContextAnswer(std::string_view body);

}  // namespace corvane::auth
