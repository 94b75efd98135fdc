#include "sim/sandbox_sign_in.h"

#include "platform/http_transport.h"

namespace corvane::sim {

std::string SignInToSandbox(const SandboxServer& sandbox, const web::WebClient& client) {
  std::string cookies;
  std::string location;
  client.HttpPost(sandbox.LoginUrl(), "username=corvane&password=sandbox", &cookies, nullptr,
                  nullptr, &location, true);
  if (location.empty()) return {};
  std::string publisherCookies;
  std::string next;
  client.HttpGet(location, &publisherCookies, nullptr, nullptr, &next, true);
  // The run uses a thread of its own; this thread's connection would only keep the sandbox
  // waiting when it stops.
  platform::CloseIdleConnections();
  return publisherCookies;
}

}  // namespace corvane::sim
