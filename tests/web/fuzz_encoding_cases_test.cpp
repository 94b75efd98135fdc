// The encoding fuzz harness's seeds and kept findings, through the harness's own checks.
#include "fuzz/checks/encoding.h"

#include "support/fuzz_cases.h"

namespace corvane {
namespace {

TEST(FuzzEncodingCases, HoldEveryProperty) {
  testing::ExpectFuzzCasesHold("encoding", fuzz::CheckEncoding);
}

}  // namespace
}  // namespace corvane
