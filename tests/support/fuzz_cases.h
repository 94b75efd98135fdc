// Runs the property check of a fuzz harness over its seeds and kept findings, so that the
// ordinary test programs (built with the usual compiler) hold every fuzz finding fixed.
#pragma once

#include <gtest/gtest.h>

#include "fuzz/checks/check.h"

namespace corvane::testing {

template <typename Check>
void ExpectFuzzCasesHold(const std::string& harness, Check check) {
  const auto files = fuzz::FuzzCases(harness);
  EXPECT_FALSE(files.empty()) << "no seeds for " << harness;
  for (const auto& file : files) {
    try {
      check(fuzz::ReadCase(file));
    } catch (const std::exception& error) {
      ADD_FAILURE() << file << ": " << error.what();
    }
  }
}

}  // namespace corvane::testing
