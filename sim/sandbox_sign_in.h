// Signing in to the sandbox through its own form, as a user in the browser would, for the
// programs that open a sandbox session without showing the sign-in window.
#pragma once

#include <string>

#include "sim/sandbox_server.h"
#include "web/web_client.h"

namespace corvane::sim {

// Posts the sign-in form; its answer redirects to the publisher host, which sets the session
// cookies. Returns the publisher's cookie text, or empty when the sign-in failed.
std::string SignInToSandbox(const SandboxServer& sandbox, const web::WebClient& client);

}  // namespace corvane::sim
