// The command line of corvane-cli, the headless collector.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvane::cli {

// "-" given for an input file means standard input, for an output file standard output.
inline constexpr const char* kStandardStream = "-";

struct CollectorOptions {
  std::vector<std::string> keywords;  // UTF-8, from the command line
  std::optional<std::filesystem::path> keywordsFile;
  std::optional<std::string> cookies;  // UTF-8 cookie text
  std::optional<std::filesystem::path> cookieFile;
  // A run the platform stops for a person (signed out, a check) ends there instead of waiting
  // for the cookie file to be saved anew.
  bool noWait = false;
  bool sandbox = false;
  std::optional<std::string> publisherHost;
  std::optional<std::filesystem::path> programDirectory;
  // Filter boxes, as typed (UTF-8), checked to be empty or a number; unset means the main
  // window's initial content.
  std::optional<std::string> pages, minRate, minSales, minPrice, maxPrice;
  int scope = 0;                      // 0 all, 1 Taobao, 2 Tmall
  int shopLevel = 0;                  // 1..20, 0 = none selected
  std::optional<std::string> filter;  // UTF-8
  std::optional<std::filesystem::path> filterFile;
  bool fetchFilterList = false;  // download the online list into the filter file first
  std::optional<std::filesystem::path> linksFile, csvFile;
  std::optional<double> stallTimeoutSeconds;
  // Pacing and retries; unset means the run's defaults (state/run_settings.h).
  std::optional<long long> intervalMs;
  std::optional<int> retries;
  std::optional<double> retryWaitSeconds;
  // The run store (data/corvane.db in the program directory).
  bool noStore = false;  // keep the run in memory only
  bool resume = false;   // continue the latest run, when it is unfinished
  bool newOnly = false;  // leave out the items that earlier runs collected
  bool history = false;  // list the kept runs and end
  // Promotion: the publisher's ad zone (a PID, checked), converting every collected row after
  // the run, the texts to post and their template, more columns in the TSV and CSV (list
  // positions, after the default ones), only items with a coupon.
  std::optional<std::string> pid;
  bool promote = false;
  std::optional<std::filesystem::path> promoFile, promoTemplate;
  std::vector<int> extraColumns;
  bool withCoupon = false;
  bool quiet = false;  // no status lines, progress or summary on stderr
  bool help = false;
  bool version = false;
};

// The list columns the TSV rows and the CSV hold: the default ones, then --columns.
std::vector<int> OutputColumns(const CollectorOptions& options);

// Throws std::invalid_argument with a one-line message naming the problem.
CollectorOptions ParseCommandLine(const std::vector<std::string>& arguments);

extern const char* const kUsage;
extern const char* const kVersionText;  // "corvane-cli VERSION"

}  // namespace corvane::cli
