// The sandbox's check passed as its page's button passes it, for tests that play the person a
// paused run waits for.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "sim/sandbox_server.h"

namespace corvane::testing {

// The x5sec cookie ("x5sec=...") that passing the check at `checkUrl` gives; empty (and a
// failed expectation) when the sandbox refuses.
inline std::string PassSandboxCheck(const sim::SandboxServer& sandbox,
                                    const std::string& checkUrl) {
  const std::string data = checkUrl.substr(checkUrl.find("x5secdata=") + 10);
  httplib::Client client("127.0.0.1", sandbox.Port());
  const httplib::Result passed =
      client.Post("/punish", {{"Host", sandbox.PublisherHost()}}, "x5secdata=" + data,
                  "application/x-www-form-urlencoded");
  EXPECT_TRUE(passed && passed->status == 200);
  if (!passed) return "";
  const std::string cookie = passed->get_header_value("Set-Cookie");
  return cookie.substr(0, cookie.find(';'));
}

}  // namespace corvane::testing
