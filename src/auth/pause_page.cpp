/*
 * Picks where the authorization window opens for a paused run: the check's page, the publisher
 * front page, or the sign-in page.
 */
#include "auth/pause_page.h"

#include "auth/session_capture.h"

namespace corvane::auth {

std::string PublisherPageUrl(const state::Configuration& configuration) {
  return "http://" + configuration.publisherHost + "/";
}

std::string PausePageUrl(const state::RunReport& report,
                         const state::Configuration& configuration) {
  if (report.pausedFor != state::AnswerKind::kCheckRequired) return SignInUrl(configuration);
  // A check answer that came without a url opens the front page instead.
  return report.checkUrl.empty() ? PublisherPageUrl(configuration) : report.checkUrl;
}

}  // namespace corvane::auth
