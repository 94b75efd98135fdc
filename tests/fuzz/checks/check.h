// What the fuzz harnesses and their regression tests share: the property check that throws
// when a property breaks, and the list of kept inputs of a harness.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::fuzz {

// A broken property. Uncaught in a fuzzer it aborts the run and keeps the input; the
// regression tests report it as a failure of the input.
struct PropertyViolation : std::logic_error {
  using std::logic_error::logic_error;
};

[[noreturn]] inline void Fail(const char* condition, const char* file, int line) {
  throw PropertyViolation(std::string(file) + ":" + std::to_string(line) +
                          ": property broken: " + condition);
}

#define CORVANE_CHECK(condition) \
  ((condition) ? void() : ::corvane::fuzz::Fail(#condition, __FILE__, __LINE__))

// The fuzzer's input split at its first zero byte: the main text before it and an optional
// extra text after it (a path, a filter text ...), so that seeds can be plain files.
struct SplitInput {
  std::string_view main;
  std::string_view extra;
  bool hasExtra = false;
};

inline SplitInput SplitAtZero(std::string_view input) {
  const std::size_t zero = input.find('\0');
  if (zero == std::string_view::npos) return {input, {}, false};
  return {input.substr(0, zero), input.substr(zero + 1), true};
}

// Byte offsets where a character starts, the text's end included.
inline std::vector<bool> Boundaries(std::string_view text) {
  std::vector<bool> boundary(text.size() + 1, false);
  std::size_t pos = 0;
  while (pos < text.size()) {
    boundary[pos] = true;
    const auto byte = static_cast<unsigned char>(text[pos]);
    pos += byte >= 0x81 && byte <= 0xFE && pos + 1 < text.size() ? 2 : 1;
  }
  boundary[text.size()] = true;
  return boundary;
}

#ifdef CORVANE_FUZZ_CASES
// The seeds (tests/fuzz/<harness>/) and the kept findings (tests/fuzz/regressions/<harness>/)
// of one harness, sorted.
inline std::vector<std::filesystem::path> FuzzCases(const std::string& harness) {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path root(CORVANE_FUZZ_CASES);
  for (const auto& dir : {root / harness, root / "regressions" / harness}) {
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

inline std::string ReadCase(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
#endif

}  // namespace corvane::fuzz
