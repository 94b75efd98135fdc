// What the collector tells the user on stderr while a run goes and when it ends: the progress
// line redrawn in place on a terminal, and the closing summary. All texts UTF-8.
#pragma once

#include <string>

namespace corvane::cli {

struct Progress {
  int keyword = 0;  // 1-based; 0 before the first keyword
  int keywordCount = 0;
  std::string keywordText;  // UTF-8
  long long page = 0;       // pages of this keyword done
  long long plan = 0;       // pages planned for this keyword; 0 while unknown
  int rows = 0;
  int pagesRequested = 0;
  int pagesFailed = 0;
  double seconds = 0;
};

// "keyword 2/5 T恤 | page 3/10 | 240 rows | 1 failed | 4.1 pages/s | 0:12", cut to fit
// `columns` terminal cells (a CJK character takes two).
std::string ProgressLine(const Progress& progress, int columns);

// Terminal cells taken by UTF-8 text: two for East Asian wide characters, one for others.
int DisplayWidth(const std::string& utf8);

// "m:ss", or "h:mm:ss" from an hour on.
std::string ElapsedText(double seconds);

}  // namespace corvane::cli
