// The collector_inputs fuzz harness's seeds and kept findings, through the harness's own checks.
#include "fuzz/checks/collector_inputs.h"

#include "support/fuzz_cases.h"

namespace corvane {
namespace {

TEST(FuzzCollectorInputsCases, HoldEveryProperty) {
  testing::ExpectFuzzCasesHold("collector_inputs", fuzz::CheckCollectorInputs);
}

}  // namespace
}  // namespace corvane
