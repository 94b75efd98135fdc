/*
 * Turns the collector's options into its inputs before any request is made. The configuration
 * comes from the environment with the options laid over it; the keyword text, session cookies,
 * filter text and promotion template are then read through the bounded readers and decoded. After
 * that, each output is checked to be writable and to be none of the inputs. ReadCollectorInputs
 * runs these steps in that order, and FillForm then copies the inputs and the number options into
 * the main form and checks the price range. Every problem is thrown as BadInput, naming the input
 * as the user gave it.
 */
#include "cli/collector_inputs.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "cli/bounded_input.h"
#include "cli/input_text.h"
#include "cli/message_text.h"
#include "export/promotion_text.h"
#include "filters/filter_keyword_list.h"
#include "platform/files.h"
#include "text/charset.h"
#include "text/cp936.h"
#include "web/cookie_jar.h"
#include "web/cookie_text.h"

namespace corvane::cli {

namespace {

namespace fs = std::filesystem;

// A file named on the command line, and what it is to the user.
struct NamedFile {
  // A reference into the options, so a NamedFile must not outlive them.
  const std::optional<fs::path>& path;
  const char* what;
};

bool IsStandardStream(const std::optional<fs::path>& path) {
  return path && *path == kStandardStream;
}

// An input as the user named it.
std::string InputName(const fs::path& path, const char* what) {
  return std::string("the ") + what + " " +
         (path == kStandardStream ? std::string("from standard input") : Quoted(path));
}

// The bytes of an input file, or of standard input for "-", at most `limit` of them.
std::string ReadInput(const fs::path& path, const char* what, std::size_t limit,
                      const CollectorIo& io) {
  const std::string name = InputName(path, what);
  if (path == kStandardStream) {
    // The descriptor is preferred because only that read watches the stop signals; the stream
    // fallback watches none, and with neither, standard input is refused.
    if (io.inFd >= 0) return ReadBounded(io.inFd, limit, io.signals, name);
    if (!io.in)
      throw BadInput(std::string("the ") + what + " cannot come from standard input here");
    return ReadBounded(*io.in, limit, name);
  }
  std::error_code error;
  // The error is ignored: a path that cannot be examined falls through to the open, whose errno
  // then names the problem.
  if (fs::is_directory(path, error)) {
    throw BadInput(std::string("the ") + what + " " + Quoted(path) + " is a directory");
  }
  return ReadBoundedFile(path, limit, io.signals, name);
}

std::string DecodeInput(const fs::path& path, const char* what, std::size_t limit,
                        const CollectorIo& io) {
  // Standard input is named here without "from", unlike InputName.
  const std::string name = path == kStandardStream ? "standard input" : Quoted(path);
  return DecodeTextFile(ReadInput(path, what, limit, io), std::string("the ") + what + " " + name);
}

// A UTF-8 template is kept as it is (it may hold what CP936 cannot); a CP936 one is converted.
// Either way it holds no control character or NUL.
std::string PromotionTemplate(const CollectorOptions& options, const CollectorIo& io) {
  if (!options.promoTemplate) return exports::DefaultPromotionTemplate();
  const std::string bytes =
      ReadInput(*options.promoTemplate, "promotion template", kMaxTemplateBytes, io);
  const std::string what = InputName(*options.promoTemplate, "promotion template");
  // DecodeTextFile runs only so its checks throw; its result is dropped and the original bytes are
  // kept, with a UTF-8 byte-order mark cut off.
  if (text::IsValidUtf8(bytes)) {
    DecodeTextFile(bytes, what);
    return bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
  }
  return text::Cp936ToUtf8(DecodeTextFile(bytes, what));
}

// {"a", "b"} gives "a\r\nb", with no break after the last line; no lines give an empty text.
std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) joined += "\r\n";
    joined += lines[i];
  }
  return joined;
}

// Checked without creating anything, where the write will land: through symbolic links, so a
// dangling link into a missing folder is refused now rather than after the whole run.
void CheckWritable(const fs::path& path, const char* what) {
  if (path == kStandardStream) return;
  // Follows the symbolic links to the file that would be written; no target means the links loop.
  const std::optional<fs::path> target = platform::WriteTarget(path);
  if (!target) {
    throw BadInput(std::string("the ") + what + " " + Quoted(path) +
                   " is a loop of symbolic links");
  }
  std::error_code error;
  if (fs::is_directory(*target, error)) {
    throw BadInput(std::string("the ") + what + " " + Quoted(path) + " is a directory");
  }
  // An existing target only needs write access; the folder is checked only for a file still to be
  // created.
  if (fs::exists(*target, error)) {
    if (access(target->c_str(), W_OK) != 0) {
      throw BadInput(std::string("cannot write the ") + what + " " + Quoted(path));
    }
    return;
  }
  // A bare name such as "out.csv" has no parent path, so the current folder is checked; creating a
  // file there needs both write and search access.
  const fs::path parent = target->has_parent_path() ? target->parent_path() : fs::path(".");
  if (!fs::is_directory(parent, error) || access(parent.c_str(), W_OK | X_OK) != 0) {
    throw BadInput(std::string("cannot create the ") + what + " " + Quoted(path) +
                   (*target == path ? "" : " (a link to " + Quoted(*target) + ")") +
                   ": its folder is missing or not writable");
  }
}

// Whether two paths name the same file (or both standard output).
bool SameFile(const fs::path& a, const fs::path& b) {
  if (a == kStandardStream || b == kStandardStream) return a == b;
  std::error_code error;
  // equivalent needs both files to exist; otherwise the normalized absolute paths are compared, so
  // "./k.txt" still matches "k.txt" before the output exists.
  if (fs::equivalent(a, b, error)) return true;
  return fs::weakly_canonical(fs::absolute(a), error) ==
         fs::weakly_canonical(fs::absolute(b), error);
}

// Cookie text as a user may paste it: one line or several, perhaps with the header name of a
// copied "Cookie:" line. The lines' entries are joined into one cookie text.
std::string SessionCookieText(const std::string& pasted) {
  // "Cookie: a=1; b=2;" followed by a line "c=3" gives "a=1; b=2; c=3": the header name and
  // trailing semicolons are removed, and the lines' entries are joined with "; ". The header match
  // is case-sensitive.
  std::string joined;
  for (const std::string& line : KeywordLines(pasted)) {
    std::string_view entries = text::Trim(line);
    if (entries.rfind("Cookie:", 0) == 0) entries = text::Trim(entries.substr(7));
    while (!entries.empty() && entries.back() == ';')
      entries = text::Trim(entries.substr(0, entries.size() - 1));
    if (entries.empty()) continue;
    if (!joined.empty()) joined += "; ";
    joined += entries;
  }
  return joined;
}

}  // namespace

state::Configuration ReadConfiguration(const CollectorOptions& options) {
  state::Configuration configuration;
  // The environment is applied first, so each option given on the command line overrides it.
  state::ApplyEnvironment(configuration);
  if (options.programDirectory) {
    std::error_code error;
    if (!fs::is_directory(*options.programDirectory, error)) {
      throw BadInput("the program directory " + Quoted(*options.programDirectory) +
                     " does not exist");
    }
    configuration.programDirectory = *options.programDirectory;
  }
  if (options.publisherHost) configuration.publisherHost = *options.publisherHost;
  if (options.stallTimeoutSeconds) {
    // Truncated toward zero, while the retry wait below is rounded: 2.9996 s gives 2999 ms here
    // but a retry wait of 3000 ms.
    configuration.runSettings.searchStallLimit =
        std::chrono::milliseconds(static_cast<long long>(*options.stallTimeoutSeconds * 1000));
  }
  state::RunSettings& run = configuration.runSettings;
  if (options.intervalMs) run.requestInterval = std::chrono::milliseconds(*options.intervalMs);
  if (options.retries) run.retries = *options.retries;
  if (options.retryWaitSeconds) {
    run.retryWait = std::chrono::milliseconds(std::llround(*options.retryWaitSeconds * 1000));
  }
  return configuration;
}

namespace {

void CheckFilterListFetch(const CollectorOptions& options,
                          const state::Configuration& configuration) {
  if (!options.fetchFilterList) return;
  // Outside the sandbox the list's URL must come from the configuration. The folder the list is
  // written into must already exist, and it is checked now rather than after the download.
  if (!options.sandbox && configuration.filterListUrl.empty()) {
    throw BadInput("--fetch-filter-list needs the list's URL: set CORVANE_FILTER_LIST_URL");
  }
  std::error_code error;
  const fs::path folder = filters::FilterKeywordFile(configuration).parent_path();
  if (!fs::is_directory(folder, error)) {
    throw BadInput("--fetch-filter-list writes into " + Quoted(folder) + ", which does not exist");
  }
}

// The keyword box's text: the keywords file's lines, or the arguments, blank ones skipped.
std::string KeywordText(const CollectorOptions& options, const CollectorIo& io) {
  std::vector<std::string> keywords;
  // A keywords file takes the place of any keyword arguments.
  if (options.keywordsFile) {
    keywords = KeywordLines(
        DecodeInput(*options.keywordsFile, "keywords file", kMaxKeywordInputBytes, io));
    if (keywords.empty()) {
      throw BadInput("the keywords file " +
                     (IsStandardStream(options.keywordsFile) ? std::string("standard input")
                                                             : Quoted(*options.keywordsFile)) +
                     " holds no keyword");
    }
  } else {
    for (const auto& argument : options.keywords) {
      const std::string name = "the keyword argument \"" + Printable(argument) + "\"";
      const std::string keyword = DecodeTextFile(argument, name);
      // The box's keywords are joined with CRLF, so a line break inside an argument would split it
      // into two keywords.
      if (keyword.find_first_of("\r\n") != std::string::npos) {
        throw BadInput(name + " holds a line break");
      }
      if (!TrimBlanks(keyword).empty()) keywords.push_back(keyword);
    }
    if (keywords.empty()) throw BadInput("every keyword argument is blank");
  }
  return JoinCrLf(keywords);
}

// Each output can be written and is none of the inputs nor the other output.
void CheckOutputs(const CollectorOptions& options) {
  const NamedFile outputs[] = {{options.linksFile, "links file"},
                               {options.csvFile, "CSV file"},
                               {options.promoFile, "promotion text file"}};
  const NamedFile inputs[] = {{options.keywordsFile, "keywords file"},
                              {options.cookieFile, "cookie file"},
                              {options.filterFile, "filter file"},
                              {options.promoTemplate, "promotion template"}};
  for (const NamedFile& output : outputs) {
    if (!output.path) continue;
    CheckWritable(*output.path, output.what);
    for (const NamedFile& input : inputs) {
      // Inputs from standard input are not compared, so "-" as an output, which is standard
      // output, is not taken for the same file.
      if (input.path && *input.path != kStandardStream && SameFile(*output.path, *input.path)) {
        throw BadInput(std::string("the ") + output.what + " " + Quoted(*output.path) +
                       " is also the " + input.what);
      }
    }
  }
  // Only the links and CSV files are compared with each other; the promotion text file is checked
  // against the inputs alone.
  if (options.linksFile && options.csvFile && SameFile(*options.linksFile, *options.csvFile)) {
    throw BadInput("--links and --csv name the same output " + Quoted(*options.csvFile));
  }
}

void CheckPriceRange(const CollectorOptions& options, const state::MainForm& form) {
  const std::string low = form.编辑框_价格小.Text();
  const std::string high = form.编辑框_价格大.Text();
  // Reads the form's boxes, so defaults count as well as options: a minimum of "50" against a
  // default maximum of "20" is refused and marked "(the default)". A blank bound skips the check.
  if (low.empty() || high.empty() || std::stod(low) <= std::stod(high)) return;
  const auto shown = [](const std::string& value, bool given) {
    return value + (given ? "" : " (the default)");
  };
  throw BadInput("--min-price " + shown(low, options.minPrice.has_value()) +
                 " is above --max-price " + shown(high, options.maxPrice.has_value()));
}

}  // namespace

CollectorInputs ReadCollectorInputs(const CollectorOptions& options, const CollectorIo& io) {
  CollectorInputs inputs;
  inputs.configuration = ReadConfiguration(options);
  CheckFilterListFetch(options, inputs.configuration);
  // A continued run brings its own keywords.
  if (!options.resume) inputs.keywordText = KeywordText(options, io);
  if (options.cookies) {
    inputs.cookies = SessionCookieText(DecodeTextFile(*options.cookies, "the --cookies text"));
  }
  // Read after --cookies, so a cookie file replaces --cookies when both are given; the filter file
  // likewise replaces --filter below.
  if (options.cookieFile) {
    inputs.cookies = SessionCookieText(
        DecodeInput(*options.cookieFile, "cookie file", web::kMaxCookieFileBytes, io));
  }
  if (options.filter) inputs.filterText = DecodeTextFile(*options.filter, "the --filter text");
  if (options.filterFile) {
    inputs.filterText = WithoutFinalLineBreak(
        DecodeInput(*options.filterFile, "filter file", kMaxFilterInputBytes, io));
  }
  if (options.promote) inputs.promotionTemplate = PromotionTemplate(options, io);
  // Runs after every input is read, so a bad output is still reported before the first request.
  CheckOutputs(options);
  return inputs;
}

std::string ReadCookieFile(const fs::path& path, const CollectorIo& io) {
  CollectorIo unwatched = io;
  // This copy's read watches no stop signals.
  unwatched.signals = nullptr;
  return SessionCookieText(DecodeInput(path, "cookie file", web::kMaxCookieFileBytes, unwatched));
}

std::string SessionToken(const std::string& cookies) {
  std::string token = web::CookieValue(cookies, "_tb_token_").value_or("");
  // An entry that is missing and an entry with an empty value are both refused.
  if (token.empty()) throw BadInput("the session cookies hold no _tb_token_ entry");
  return token;
}

void FillForm(const CollectorOptions& options, const CollectorInputs& inputs,
              state::MainForm& form) {
  // The number options are ASCII, the same in both encodings.
  const auto set = [](ui::EditBox& box, const std::optional<std::string>& value) {
    // An option not given leaves the form's own default in its box.
    if (value) box.SetText(*value);
  };
  set(form.编辑框_页数, options.pages);
  set(form.编辑框_佣金比例, options.minRate);
  set(form.编辑框_推广数小, options.minSales);
  set(form.编辑框_价格小, options.minPrice);
  set(form.编辑框_价格大, options.maxPrice);
  ui::RadioButton* scopes[] = {&form.单选框_所有的, &form.单选框_淘宝, &form.单选框_天猫};
  // Scope 0, 1 and 2 check the buttons in the order listed.
  scopes[options.scope]->SetChecked(true);
  // The shop level counts from one, the combo box from zero: level 1 selects index 0.
  form.组合框_店铺等级.SetSelectedIndex(options.shopLevel - 1);
  form.searchCouponsOnly = options.withCoupon;
  // Run after both price boxes are set, so it sees the options and the defaults alike.
  CheckPriceRange(options, form);
  form.编辑框_关键词.SetText(inputs.keywordText);
  if (inputs.filterText) {
    form.编辑框_过滤关键词.SetText(*inputs.filterText);
  } else {
    // Without given filter text, the filter box is filled by LoadFilterKeywords from the
    // configuration.
    filters::LoadFilterKeywords(inputs.configuration, form);
  }
}

}  // namespace corvane::cli
