// Points a program's configuration at a started sandbox: the publisher, sign-in and seller
// hosts and the filter keyword list.
#pragma once

#include "sim/sandbox_server.h"
#include "state/configuration.h"

namespace corvane::sim {

inline void PointAtSandbox(state::Configuration& configuration, const SandboxServer& sandbox) {
  configuration.publisherHost = sandbox.PublisherHost();
  configuration.signInUrlBase = "http://" + sandbox.LoginHost();
  configuration.sellerHost = sandbox.SellerHost();
  configuration.filterListUrl = sandbox.FilterListUrl();
}

}  // namespace corvane::sim
