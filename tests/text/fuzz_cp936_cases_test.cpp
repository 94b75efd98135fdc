// The cp936 fuzz harness's seeds and kept findings, through the harness's own checks.
#include "fuzz/checks/cp936.h"

#include "support/fuzz_cases.h"

namespace corvane {
namespace {

TEST(FuzzCp936Cases, HoldEveryProperty) {
  testing::ExpectFuzzCasesHold("cp936", fuzz::CheckCp936);
}

}  // namespace
}  // namespace corvane
