// The collector's inputs, read and checked before the first request: the configuration from
// the environment and the options, the keywords, the session cookies and the filter keywords
// (from arguments, files or standard input), the outputs' places, and the main form filled
// from them as the window would hold it. Every problem is a BadInput naming it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "cli/collector_io.h"
#include "cli/options.h"
#include "state/configuration.h"
#include "state/main_form.h"

namespace corvane::cli {

struct CollectorInputs {
  state::Configuration configuration;
  std::string keywordText;  // CP936, the keyword box: the keywords joined by CR LF
  std::string cookies;      // CP936 cookie text; empty with --sandbox, which signs in itself
  std::optional<std::string> filterText;  // CP936; unset: data/filtration.ini is read
  // The texts' template (UTF-8) with --promote: the --promo-template file's, or the default.
  std::string promotionTemplate;
};

// The environment's configuration with the options over it (the program directory checked to
// exist).
state::Configuration ReadConfiguration(const CollectorOptions& options);

// Reads every input and checks every output without creating anything, so a refused output
// costs no collected work. Standard input, for inputs given as "-", is `io.inFd` when set,
// else `io.in` (may be null). Each input is read up to its cap (bounded_input.h); a stop signal
// that arrives while one is read throws StoppedWhileReading.
CollectorInputs ReadCollectorInputs(const CollectorOptions& options, const CollectorIo& io);

// The session cookies of a cookie file (CP936 cookie text), read and checked as at start:
// the same size cap, encodings and forms of pasted cookie text. `io.signals` is not watched,
// so a stop signal that comes meanwhile is left to the caller. Throws BadInput.
std::string ReadCookieFile(const std::filesystem::path& path, const CollectorIo& io);

// The _tb_token_ value of session cookies, which the searches send; BadInput without one.
std::string SessionToken(const std::string& cookies);

// The form's filter boxes, scope, shop level, keywords and filter keywords. A price range that
// can hold no item is refused rather than collected as nothing.
void FillForm(const CollectorOptions& options, const CollectorInputs& inputs,
              state::MainForm& form);

}  // namespace corvane::cli
