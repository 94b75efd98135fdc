// Where the authorization window opens when a run waits for a person: the sign-in page for a
// lapsed session, the check's own page, or the publisher site's front page for a check that
// names no page (the site then shows its captcha in its own pages).
#pragma once

#include <string>

#include "state/configuration.h"
#include "state/run_report.h"

namespace corvane::auth {

// The publisher site's front page.
std::string PublisherPageUrl(const state::Configuration& configuration);

// The page for a run paused for `report.pausedFor` (its check url as CP936 text); the sign-in
// page for any other report.
std::string PausePageUrl(const state::RunReport& report, const state::Configuration& configuration);

}  // namespace corvane::auth
