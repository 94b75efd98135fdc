// The set_cookie fuzz harness's seeds and kept findings, through the harness's own checks.
#include "fuzz/checks/set_cookie.h"

#include "support/fuzz_cases.h"

namespace corvane {
namespace {

TEST(FuzzSetCookieCases, HoldEveryProperty) {
  testing::ExpectFuzzCasesHold("set_cookie", fuzz::CheckSetCookie);
}

}  // namespace
}  // namespace corvane
