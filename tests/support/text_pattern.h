// Texts checked against simple patterns: '*' stands for any run of characters (none too), '#'
// for one ASCII digit, every other character for itself. Enough for URLs and output lines
// whose parts vary, without <regex> (whose code draws false uninitialised-value warnings from
// GCC in the sanitizer builds).
#pragma once

#include <cstddef>
#include <string_view>

namespace corvane::testing {

inline bool MatchesPattern(std::string_view text, std::string_view pattern) {
  std::size_t t = 0;
  std::size_t p = 0;
  // Where the last '*' was, and the text position it has taken up to: on a mismatch that '*'
  // takes one more character and the rest is tried again.
  std::size_t starP = std::string_view::npos;
  std::size_t starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starT = t;
    } else if (p < pattern.size() &&
               (pattern[p] == '#' ? text[t] >= '0' && text[t] <= '9' : pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace corvane::testing
