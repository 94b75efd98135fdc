// The json_document fuzz harness's seeds and kept findings, through the harness's own checks.
#include "fuzz/checks/json_document.h"

#include "support/fuzz_cases.h"

namespace corvane {
namespace {

TEST(FuzzJsonDocumentCases, HoldEveryProperty) {
  testing::ExpectFuzzCasesHold("json_document", fuzz::CheckJsonDocument);
}

}  // namespace
}  // namespace corvane
