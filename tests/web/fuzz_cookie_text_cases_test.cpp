// The cookie_text fuzz harness's seeds and kept findings, through the harness's own checks.
#include "fuzz/checks/cookie_text.h"

#include "support/fuzz_cases.h"

namespace corvane {
namespace {

TEST(FuzzCookieTextCases, HoldEveryProperty) {
  testing::ExpectFuzzCasesHold("cookie_text", fuzz::CheckCookieText);
}

}  // namespace
}  // namespace corvane
