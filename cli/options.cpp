/*
 * Defines the usage and version texts and turns the argument list into CollectorOptions.
 * ParseCommandLine registers every option with an OptionReader, each with a setter and checks on
 * its value, and lets the reader fill the fields. It then refuses combinations that conflict or
 * lack a partner, throwing std::invalid_argument with a one-line message. OutputColumns puts the
 * --columns picks after the default columns.
 */
#include "cli/options.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "options/option_reader.h"
#include "options/value_checks.h"
#include "promote/pid.h"
#include "state/configuration.h"
#include "state/result_columns.h"

namespace corvane::cli {

// Several rules stated here are enforced in ParseCommandLine below: which options exclude each
// other, what --resume refuses, and the single standard-input reader. A change to one must be made
// in the other too.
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
    "                           blank lines skipped; at most 16 MiB\n"
    "session:\n"
    "  --sandbox                start the built-in sandbox platform, sign in and collect there\n"
    "  --cookies TEXT           the session cookie text (name=value; ...), with _tb_token_\n"
    "  --cookie-file FILE       the same, read from a file of at most 1 MiB; when the session\n"
    "                           signs out or the platform asks for a check, the run waits\n"
    "                           at that page until FILE is saved anew, then goes on with it\n"
    "  --no-wait                end the run there instead (exit 4 or 5), as with --cookies\n"
    "  --publisher-host HOST[:PORT]  the item-search host (default pub.alimama.com)\n"
    "  --stall-timeout SECONDS  give up a page that receives nothing for this long (60)\n"
    "pacing and retries:\n"
    "  --interval MS            at least MS milliseconds between the starts of two requests\n"
    "                           (each gap drawn between MS and 1.5 x MS; default 0: none)\n"
    "  --retries N              ask a failed or busy page again up to N times (2; 0: never);\n"
    "                           a page counts as failed only when every try failed\n"
    "  --retry-wait SECONDS     the wait before the first retry (1); it doubles for each\n"
    "                           later one, an answer's Retry-After replaces it (at most 60)\n"
    "filters (defaults as in the main window; an empty value means an empty box):\n"
    "  --pages N (3)  --min-rate PCT (20)  --min-sales N (5)\n"
    "  --min-price P (30)  --max-price P (888)\n"
    "  --scope all|taobao|tmall (all)  --shop-level 1..20 (none)\n"
    "filter keywords (default: data/filtration.ini in the program directory):\n"
    "  --filter TEXT            \"|\"-separated keywords; titles holding one are left out\n"
    "  --filter-file FILE       the same, read from a file of at most 16 MiB\n"
    "  --fetch-filter-list      download the online list into data/filtration.ini first\n"
    "promotion (after the run, with the publisher's ad zone):\n"
    "  --with-coupon            ask only for items with a shop coupon\n"
    "  --pid mm_A_B_C           the ad zone (PID) links are made for\n"
    "  --promote                convert every collected row (paced and retried as pages)\n"
    "  --promo-file FILE        the texts to post of the converted rows, UTF-8\n"
    "  --promo-template FILE    their template ({标题} {单价} {券额} {优惠券} {淘口令}\n"
    "                           {推广链接} ... any column's heading in braces)\n"
    "  --columns LIST           more columns in the rows and the CSV, comma-separated:\n"
    "                           itemId shop marketplace couponAmount couponInfo\n"
    "                           couponLeftCount couponEndTime promotionLink taoToken\n"
    "                           couponLink couponTaoToken\n"
    "output:\n"
    "  --links FILE             the links, CP936, each followed by CR LF\n"
    "  --csv FILE               all columns with titles, UTF-8 with byte-order mark\n"
    "  --program-dir DIR        where the keyword record, data/filtration.ini and the run\n"
    "                           store data/corvane.db lie (default: the executable's folder)\n"
    "run store (every page's rows are kept in data/corvane.db as they arrive):\n"
    "  --resume                 continue the latest run where it stopped (killed, stopped,\n"
    "                           cut off): its keywords, filters and --new-only; give only a\n"
    "                           session\n"
    "  --new-only               leave out the items that earlier runs collected\n"
    "  --history                list the kept runs (start, keywords, rows, outcome) and end\n"
    "  --no-store               keep this run in memory only\n"
    "  --quiet                  no progress, status texts or summary on stderr (a pause's\n"
    "                           line still comes)\n"
    "  -h, --help               this text\n"
    "  --version                the program's version\n"
    "A FILE of \"-\" is standard input (keywords, cookies, filter) or standard output\n"
    "(links, CSV; the rows are then not printed). Ctrl-C stops the run and still writes\n"
    "every output with the rows collected so far; a second Ctrl-C ends at once.\n"
    "The platform's texts bring no control characters to the terminal or a file: they\n"
    "become spaces (the CSV keeps tabs and line breaks, quoted), and the links file\n"
    "percent-encodes them and spaces. A CSV text cell that starts with = + - @, a tab\n"
    "or a CR gets a ' before it, so a spreadsheet shows it and never runs it.\n"
    "\n"
    "fresh cookies: when the run pauses, one line on stderr names the cause and the page\n"
    "to open (the check's page, or the publisher site to sign in again). Sign in or pass\n"
    "the check in the browser, then copy the publisher site's cookies (the browser's\n"
    "developer tools, Network, a request to the site, its Cookie header; or a cookie\n"
    "export) into the cookie file and save it: the run asks the same page again. Ctrl-C\n"
    "still stops it, keeping every row. On corvane-sim, fetch a fresh session with\n"
    "  curl -s http://pub.sandbox.localhost:PORT/sandbox/session > FILE\n"
    "\n"
    "exit status:\n"
    "  0    every page was answered\n"
    "  1    an output could not be written, the filter keyword list could not be\n"
    "       fetched or saved (--fetch-filter-list), or the sandbox could not start\n"
    "  2    bad usage or bad input (nothing was requested)\n"
    "  3    the run ended but some pages failed (the other pages' rows are all written),\n"
    "       or some rows could not be converted (--promote)\n"
    "  4    the session is not signed in: the run stopped there (inline cookies, standard\n"
    "       input or --no-wait; the rows so far are written), or pages failed for it\n"
    "  5    the platform asks for a check: the run stopped there (as for 4)\n"
    "  130, 143  stopped by SIGINT or SIGTERM (the rows so far are written)\n"
    "  141  standard output was closed (as with | head); the run stops quietly\n";

// CORVANE_VERSION is joined to the literal by the compiler, so it must expand to a string literal.
const char* const kVersionText = "corvane-cli " CORVANE_VERSION;

namespace {

// The columns of a --columns list by their names, the default ones left out (they are always
// written); nothing when a name is no column's.
std::optional<std::vector<int>> ReadColumns(std::string_view list) {
  std::vector<int> columns;
  std::size_t at = 0;
  // The <= runs one last pass on the text after the final comma. For "shop,itemId", at goes 0, 5,
  // then 12, which is past the length of 11, so the loop ends.
  while (at <= list.size()) {
    // find gives npos when no comma is left; min turns that into the end of the list.
    const std::size_t comma = std::min(list.find(',', at), list.size());
    const int column = state::FindResultColumn(list.substr(at, comma - at));
    // The sequence column is refused by name, just as an unknown name is.
    if (column < 0 || column == state::kColumnSequence) return std::nullopt;
    // Default columns are dropped, since OutputColumns adds them anyway. A repeated name keeps
    // only its first place.
    if (!state::kResultListColumns[column].shownByDefault &&
        std::find(columns.begin(), columns.end(), column) == columns.end()) {
      columns.push_back(column);
    }
    at = comma + 1;
  }
  return columns;
}

}  // namespace

// Defaults come first, then the extras in --columns order. Extras filled by ReadColumns never
// repeat a default.
std::vector<int> OutputColumns(const CollectorOptions& options) {
  std::vector<int> columns = state::DefaultColumns();
  columns.insert(columns.end(), options.extraColumns.begin(), options.extraColumns.end());
  return columns;
}

CollectorOptions ParseCommandLine(const std::vector<std::string>& arguments) {
  using namespace corvane::options;
  CollectorOptions options;
  // The reader's message for an unrecognised argument. For --name=value, only the part before '='
  // is named.
  OptionReader reader([](const std::string& argument) {
    const std::string name =
        argument.starts_with("--") ? argument.substr(0, argument.find('=')) : argument;
    return "unknown option " + name + " (see --help)";
  });
  // text() makes a setter that stores the raw value into the given optional field. The field is
  // captured by reference, and reader.Read fills it later.
  const auto text = [](std::optional<std::string>& target) {
    return [&target](const std::string& value) { target = value; };
  };
  // file() registers a path option whose value must not be empty. "-" passes here and is read as
  // the standard stream by the checks at the end.
  const auto file = [&](const char* name, std::optional<std::filesystem::path>& target) {
    reader.Value(name, [&target](const std::string& value) { target = value; })
        ->check(NotEmpty("a file name (or - for the standard stream)"));
  };
  reader.Words(options.keywords);
  file("--keywords-file", options.keywordsFile);
  // Inline cookie text. As the usage says, a sign-out or check with it ends the run, since there
  // is no file to wait on.
  reader.Value("--cookies", text(options.cookies));
  file("--cookie-file", options.cookieFile);
  reader.Value("--publisher-host", text(options.publisherHost))
      ->check(Form(state::IsHostAndPort, "HOST[:PORT]"));
  // Left unset when absent; the usage text names the executable's folder as the default.
  reader
      .Value("--program-dir", [&](const std::string& value) { options.programDirectory = value; })
      ->check(NotEmpty("a directory"));
  // An empty box means page 1 only; a number must ask for at least that page.
  reader.Value("--pages", text(options.pages))->check(WholeNumberOrEmpty(1, kLargestNumber));
  // An empty value is stored as an empty string, which differs from unset: unset means the main
  // window's initial content, empty means an empty box.
  reader.Value("--min-rate", text(options.minRate))->check(DecimalOrEmpty());
  reader.Value("--min-sales", text(options.minSales))->check(WholeNumberOrEmpty());
  reader.Value("--min-price", text(options.minPrice))->check(DecimalOrEmpty());
  reader.Value("--max-price", text(options.maxPrice))->check(DecimalOrEmpty());
  // The setter reads the first character as a digit, which the OneOf mapping supplies: "tmall"
  // arrives as "2", so scope becomes 2.
  reader.Value("--scope", [&](const std::string& value) { options.scope = value[0] - '0'; })
      ->transform(OneOf({{"all", "0"}, {"taobao", "1"}, {"tmall", "2"}}));
  reader
      .Value("--shop-level",
             [&](const std::string& value) {
               options.shopLevel = static_cast<int>(*ParseWholeNumber(value));
             })
      ->check(WholeNumber(1, 20));
  reader.Value("--filter", text(options.filter));
  file("--filter-file", options.filterFile);
  file("--links", options.linksFile);
  file("--csv", options.csvFile);
  // The transport measures silence in whole milliseconds; a shorter limit would mean none.
  reader
      .Value("--stall-timeout",
             [&](const std::string& value) { options.stallTimeoutSeconds = ParseDecimal(value); })
      ->check(Decimal(0.001, 86400, "seconds"));
  // Unlike the filter boxes, an empty value means nothing here, so NotEmpty is put in front of
  // WholeNumberOrEmpty. The accepted range is 0 to 3600000 milliseconds, an hour.
  reader
      .Value("--interval",
             [&](const std::string& value) { options.intervalMs = *ParseWholeNumber(value); })
      ->check(NotEmpty("a number of milliseconds"))
      ->check(WholeNumberOrEmpty(0, 3600000));
  // Same pattern as --interval: the value must not be empty and must lie between 0 and 100.
  reader
      .Value("--retries",
             [&](const std::string& value) {
               options.retries = static_cast<int>(*ParseWholeNumber(value));
             })
      ->check(NotEmpty("a number"))
      ->check(WholeNumberOrEmpty(0, 100));
  // Whole milliseconds, as the waits are measured; a retry's wait is at most a minute.
  reader
      .Value("--retry-wait",
             [&](const std::string& value) { options.retryWaitSeconds = ParseDecimal(value); })
      ->check(Decimal(0, 60, "seconds"));
  // Accepted only when ParsePid succeeds, which is what lets the promotion step dereference the
  // parse.
  reader.Value("--pid", text(options.pid))
      ->check(Form([](std::string_view value) { return promote::ParsePid(value).has_value(); },
                   "mm_MEMBER_SITE_ADZONE"));
  reader.Flag("--promote", options.promote);
  file("--promo-file", options.promoFile);
  file("--promo-template", options.promoTemplate);
  // The list is parsed twice: the check refuses a list with any unknown name or with the sequence
  // column, and the setter stores the columns the second parse yields.
  reader
      .Value("--columns",
             [&](const std::string& value) { options.extraColumns = *ReadColumns(value); })
      ->check(Form([](std::string_view value) { return ReadColumns(value).has_value(); },
                   "names of columns, comma-separated (see --help)"));
  reader.Flag("--with-coupon", options.withCoupon);
  reader.Flag("--sandbox", options.sandbox);
  reader.Flag("--quiet", options.quiet);
  reader.Flag("--no-wait", options.noWait);
  // One flag with two spellings, -h and --help.
  reader.Flag("-h,--help", options.help);
  reader.Flag("--version", options.version);
  reader.Flag("--fetch-filter-list", options.fetchFilterList);
  reader.Flag("--no-store", options.noStore);
  reader.Flag("--resume", options.resume);
  reader.Flag("--new-only", options.newOnly);
  reader.Flag("--history", options.history);
  reader.Read(arguments);  // OptionError is an std::invalid_argument
  // Help and version skip every combination rule, so -h works even alongside conflicting or
  // missing options.
  if (options.help || options.version) return options;
  // The bools add as 0 or 1, so "--resume --history" sums to 2 and is refused. --new-only is
  // refused with --no-store or --history.
  if (options.noStore + options.resume + options.history > 1 ||
      (options.newOnly && (options.noStore || options.history))) {
    throw std::invalid_argument(
        "give one of --no-store, --resume and --history (--new-only needs the store)");
  }
  // Listing the history needs neither keywords nor a session, so the remaining rules are skipped.
  if (options.history) return options;
  if (options.resume) {
    // Each optional counts as given when present, even as an empty box. scope and shopLevel count
    // only when non-zero, so "--scope all", which stores 0, passes here.
    if (!options.keywords.empty() || options.keywordsFile || options.filter || options.filterFile ||
        options.fetchFilterList || options.pages || options.minRate || options.minSales ||
        options.minPrice || options.maxPrice || options.scope || options.shopLevel ||
        options.withCoupon || options.newOnly) {
      throw std::invalid_argument(
          "--resume continues with the kept run's keywords and filters: give none");
    }
  }
  if (options.keywordsFile && !options.keywords.empty()) {
    throw std::invalid_argument("give keywords either as arguments or with --keywords-file");
  }
  // With --resume the keywords come from the kept run, so none are required here.
  if (!options.keywordsFile && options.keywords.empty() && !options.resume) {
    throw std::invalid_argument("no keywords: give KEYWORD... or --keywords-file (see --help)");
  }
  // A filter comes from at most one source. Giving none falls back to the default file named in
  // the usage text.
  if (options.filter.has_value() + options.filterFile.has_value() + options.fetchFilterList > 1) {
    throw std::invalid_argument("give one of --filter, --filter-file and --fetch-filter-list");
  }
  // Every run, resumed or not, needs exactly one session source. Zero and two or more are refused
  // with different messages.
  const int sessions =
      options.sandbox + options.cookies.has_value() + options.cookieFile.has_value();
  if (sessions > 1) {
    throw std::invalid_argument("give one of --sandbox, --cookies and --cookie-file");
  }
  if (sessions == 0) {
    throw std::invalid_argument("no session: give --sandbox, --cookies or --cookie-file");
  }
  // Both options decide the host, so only one of them may be given.
  if (options.sandbox && options.publisherHost) {
    throw std::invalid_argument("--sandbox chooses its own host; drop --publisher-host");
  }
  // These checks form a chain: --promo-template needs --promo-file, which needs --promote, which
  // needs --pid. Each link is checked separately.
  if (options.promote && !options.pid) throw std::invalid_argument("--promote needs --pid");
  if (options.promoFile && !options.promote) {
    throw std::invalid_argument("--promo-file needs --promote");
  }
  if (options.promoFile && *options.promoFile == kStandardStream) {
    throw std::invalid_argument("--promo-file needs a file name: the rows go to standard output");
  }
  if (options.promoTemplate && !options.promoFile) {
    throw std::invalid_argument("--promo-template needs --promo-file");
  }
  // The path must equal "-" exactly; "./-" names an ordinary file.
  const auto isStandard = [](const std::optional<std::filesystem::path>& path) {
    return path && *path == kStandardStream;
  };
  // Only these four inputs compete for standard input, so "--keywords-file - --cookie-file -" is
  // refused. The outputs --links and --csv are not counted.
  if (isStandard(options.keywordsFile) + isStandard(options.cookieFile) +
          isStandard(options.filterFile) + isStandard(options.promoTemplate) >
      1) {
    throw std::invalid_argument("only one input can be read from standard input (-)");
  }
  return options;
}

}  // namespace corvane::cli
