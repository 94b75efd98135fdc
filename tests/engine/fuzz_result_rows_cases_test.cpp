// The result_rows fuzz harness's seeds and kept findings, through the harness's own checks.
#include "fuzz/checks/result_rows.h"

#include "support/fuzz_cases.h"

namespace corvane {
namespace {

TEST(FuzzResultRowsCases, HoldEveryProperty) {
  testing::ExpectFuzzCasesHold("result_rows", fuzz::CheckResultRows);
}

}  // namespace
}  // namespace corvane
