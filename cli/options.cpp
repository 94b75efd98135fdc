#include "cli/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <map>
#include <stdexcept>

#include "state/configuration.h"

namespace corvane::cli {

const char* const kUsage =
    "usage: corvane-cli [options] KEYWORD...\n"
    "Collects the promotable items for each keyword and prints the result list as\n"
    "tab-separated UTF-8 rows (sequence number, title, 30-day promotions, 30-day paid\n"
    "commission, price, commission, rate, link), each page's rows as soon as they arrive.\n"
    "Progress and a closing summary go to stderr.\n"
    "\n"
    "keywords:\n"
    "  KEYWORD...               one keyword per argument\n"
    "  --keywords-file FILE     one keyword per line (UTF-8, or CP936); lines are trimmed,\n"
    "                           blank lines skipped\n"
    "session:\n"
    "  --sandbox                start the built-in sandbox platform, sign in and collect there\n"
    "  --cookies TEXT           the session cookie text (name=value; ...), with _tb_token_\n"
    "  --cookie-file FILE       the same, read from a file\n"
    "  --publisher-host HOST[:PORT]  the item-search host (default pub.alimama.com)\n"
    "  --stall-timeout SECONDS  give up a page that receives nothing for this long (60)\n"
    "filters (defaults as in the main window; an empty value means an empty box):\n"
    "  --pages N (3)  --min-rate PCT (20)  --min-sales N (5)\n"
    "  --min-price P (30)  --max-price P (888)\n"
    "  --scope all|taobao|tmall (all)  --shop-level 1..20 (none)\n"
    "filter keywords (default: data/filtration.ini in the program directory):\n"
    "  --filter TEXT            \"|\"-separated keywords; titles holding one are left out\n"
    "  --filter-file FILE       the same, read from a file\n"
    "  --fetch-filter-list      download the online list into data/filtration.ini first\n"
    "output:\n"
    "  --links FILE             the links, CP936, each followed by CR LF\n"
    "  --csv FILE               all columns with titles, UTF-8 with byte-order mark\n"
    "  --program-dir DIR        where the keyword record and data/filtration.ini lie\n"
    "                           (default: the directory of the executable)\n"
    "  --quiet                  no progress, status texts or summary on stderr\n"
    "  -h, --help               this text\n"
    "  --version                the program's version\n"
    "A FILE of \"-\" is standard input (keywords, cookies, filter) or standard output\n"
    "(links, CSV; the rows are then not printed). Ctrl-C stops the run and still writes\n"
    "every output with the rows collected so far; a second Ctrl-C ends at once.\n"
    "\n"
    "exit status:\n"
    "  0    every page was answered\n"
    "  1    an output could not be written\n"
    "  2    bad usage or bad input (nothing was requested)\n"
    "  3    the run ended but some pages failed (the other pages' rows are all written)\n"
    "  4    some pages failed because the session is not signed in\n"
    "  130, 143  stopped by SIGINT or SIGTERM (the rows so far are written)\n"
    "  141  standard output was closed (as with | head); the run stops quietly\n";

#ifndef CORVANE_VERSION
#define CORVANE_VERSION "unknown"
#endif
const char* const kVersionText = "corvane-cli " CORVANE_VERSION;

namespace {

int ParseInteger(const std::string& option, const std::string& value, int low, int high) {
  int number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size() || number < low || number > high) {
    throw std::invalid_argument(option + " takes a whole number from " + std::to_string(low) +
                                " to " + std::to_string(high) + ", not \"" + value + "\"");
  }
  return number;
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A filter box's value: empty (an empty box) or a whole number, as typed.
std::string WholeNumberOrEmpty(const std::string& option, const std::string& value) {
  if (!value.empty() && !AllDigits(value)) {
    throw std::invalid_argument(option + " takes a whole number, not \"" + value + "\"");
  }
  return value;
}

// A filter box's value: empty or a decimal number with "." as its point ("12", "2.5", ".5").
std::string DecimalOrEmpty(const std::string& option, const std::string& value) {
  if (value.empty()) return value;
  const auto point = value.find('.');
  const std::string_view whole = std::string_view(value).substr(0, point);
  const std::string_view fraction =
      point == std::string::npos ? std::string_view() : std::string_view(value).substr(point + 1);
  const bool valid = (whole.empty() || AllDigits(whole)) &&
                     (fraction.empty() || AllDigits(fraction)) &&
                     (!whole.empty() || !fraction.empty());
  if (!valid) {
    throw std::invalid_argument(option + " takes a number such as 20 or 2.5, not \"" + value +
                                "\"");
  }
  return value;
}

std::filesystem::path FileName(const std::string& option, const std::string& value) {
  if (value.empty()) {
    throw std::invalid_argument(option + " needs a file name (or - for the standard stream)");
  }
  return value;
}

}  // namespace

CollectorOptions ParseCommandLine(const std::vector<std::string>& arguments) {
  CollectorOptions options;
  using Setter = std::function<void(const std::string&, const std::string&)>;
  const auto file = [](std::optional<std::filesystem::path>& target) -> Setter {
    return [&target](const std::string& o, const std::string& v) { target = FileName(o, v); };
  };
  const auto whole = [](std::optional<std::string>& target) -> Setter {
    return [&target](const std::string& o, const std::string& v) {
      target = WholeNumberOrEmpty(o, v);
    };
  };
  const auto decimal = [](std::optional<std::string>& target) -> Setter {
    return [&target](const std::string& o, const std::string& v) { target = DecimalOrEmpty(o, v); };
  };
  const std::map<std::string, Setter> valued = {
      {"--keywords-file", file(options.keywordsFile)},
      {"--cookies", [&](const std::string&, const std::string& v) { options.cookies = v; }},
      {"--cookie-file", file(options.cookieFile)},
      {"--publisher-host",
       [&](const std::string&, const std::string& v) {
         if (!state::IsHostAndPort(v)) {
           throw std::invalid_argument("--publisher-host takes HOST[:PORT], not \"" + v + "\"");
         }
         options.publisherHost = v;
       }},
      {"--program-dir",
       [&](const std::string& o, const std::string& v) {
         if (v.empty()) throw std::invalid_argument(o + " needs a directory");
         options.programDirectory = v;
       }},
      {"--pages",
       [&](const std::string& o, const std::string& v) {
         options.pages = WholeNumberOrEmpty(o, v);
         // An empty box means page 1 only; a number must ask for at least that page.
         if (!v.empty() && (v.size() > 9 || std::stol(v) < 1)) {
           throw std::invalid_argument(o + " takes a whole number from 1 to 999999999, not \"" + v +
                                       "\"");
         }
       }},
      {"--min-rate", decimal(options.minRate)},
      {"--min-sales", whole(options.minSales)},
      {"--min-price", decimal(options.minPrice)},
      {"--max-price", decimal(options.maxPrice)},
      {"--scope",
       [&](const std::string&, const std::string& v) {
         static const std::map<std::string, int> scopes = {{"all", 0}, {"taobao", 1}, {"tmall", 2}};
         const auto found = scopes.find(v);
         if (found == scopes.end()) {
           throw std::invalid_argument("--scope takes all, taobao or tmall, not \"" + v + "\"");
         }
         options.scope = found->second;
       }},
      {"--shop-level",
       [&](const std::string& o, const std::string& v) {
         options.shopLevel = ParseInteger(o, v, 1, 20);
       }},
      {"--filter", [&](const std::string&, const std::string& v) { options.filter = v; }},
      {"--filter-file", file(options.filterFile)},
      {"--links", file(options.linksFile)},
      {"--csv", file(options.csvFile)},
      {"--stall-timeout",
       [&](const std::string& o, const std::string& v) {
         DecimalOrEmpty(o, v);
         const double seconds = v.empty() ? 0 : std::stod(v);
         if (seconds <= 0 || seconds > 86400) {
           throw std::invalid_argument(
               o + " takes a number of seconds above 0, up to 86400, not \"" + v + "\"");
         }
         options.stallTimeoutSeconds = seconds;
       }},
  };
  const std::map<std::string, bool*> flags = {
      {"--sandbox", &options.sandbox}, {"--quiet", &options.quiet},
      {"--help", &options.help},       {"-h", &options.help},
      {"--version", &options.version}, {"--fetch-filter-list", &options.fetchFilterList},
  };
  bool keywordsOnly = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string argument = arguments[i];
    if (keywordsOnly) {
      options.keywords.push_back(argument);
      continue;
    }
    if (argument == "--") {
      keywordsOnly = true;
      continue;
    }
    if (argument.size() < 2 || argument[0] != '-') {
      options.keywords.push_back(argument);
      continue;
    }
    std::optional<std::string> inlineValue;
    if (const auto equals = argument.find('=');
        argument.rfind("--", 0) == 0 && equals != std::string::npos) {
      inlineValue = argument.substr(equals + 1);
      argument.resize(equals);
    }
    if (const auto flag = flags.find(argument); flag != flags.end()) {
      if (inlineValue) throw std::invalid_argument(argument + " takes no value");
      *flag->second = true;
      continue;
    }
    const auto setter = valued.find(argument);
    if (setter == valued.end()) {
      throw std::invalid_argument("unknown option " + argument + " (see --help)");
    }
    if (!inlineValue) {
      if (i + 1 >= arguments.size()) throw std::invalid_argument(argument + " needs a value");
      inlineValue = arguments[++i];
    }
    setter->second(argument, *inlineValue);
  }
  if (options.help || options.version) return options;
  if (options.keywordsFile && !options.keywords.empty()) {
    throw std::invalid_argument("give keywords either as arguments or with --keywords-file");
  }
  if (!options.keywordsFile && options.keywords.empty()) {
    throw std::invalid_argument("no keywords: give KEYWORD... or --keywords-file (see --help)");
  }
  if (options.filter.has_value() + options.filterFile.has_value() + options.fetchFilterList > 1) {
    throw std::invalid_argument("give one of --filter, --filter-file and --fetch-filter-list");
  }
  const int sessions =
      options.sandbox + options.cookies.has_value() + options.cookieFile.has_value();
  if (sessions > 1) {
    throw std::invalid_argument("give one of --sandbox, --cookies and --cookie-file");
  }
  if (sessions == 0) {
    throw std::invalid_argument("no session: give --sandbox, --cookies or --cookie-file");
  }
  if (options.sandbox && options.publisherHost) {
    throw std::invalid_argument("--sandbox chooses its own host; drop --publisher-host");
  }
  const auto isStandard = [](const std::optional<std::filesystem::path>& path) {
    return path && *path == kStandardStream;
  };
  if (isStandard(options.keywordsFile) + isStandard(options.cookieFile) +
          isStandard(options.filterFile) >
      1) {
    throw std::invalid_argument("only one input can be read from standard input (-)");
  }
  return options;
}

}  // namespace corvane::cli
