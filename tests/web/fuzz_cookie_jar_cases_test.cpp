// The cookie_jar fuzz harness's seeds and kept findings, through the harness's own checks.
#include "fuzz/checks/cookie_jar.h"

#include "support/fuzz_cases.h"

namespace corvane {
namespace {

TEST(FuzzCookieJarCases, HoldEveryProperty) {
  testing::ExpectFuzzCasesHold("cookie_jar", fuzz::CheckCookieJar);
}

}  // namespace
}  // namespace corvane
