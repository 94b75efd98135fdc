/*
 * Finds the executable's directory, checks host and URL texts, and lets environment variables
 * replace configuration fields.
 */
#include "state/configuration.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <system_error>

namespace corvane::state {

std::filesystem::path Configuration::ExecutableDirectory() {
  std::error_code error;
  // Linux-only link; if it cannot be read the same error code is reused for current_path, which
  // yields an empty path if that fails too.
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path(error);
  return executable.parent_path();
}

bool IsHostAndPort(std::string_view value) {
  const std::size_t colon = value.find(':');
  // Without a colon, npos makes the whole value the host.
  const std::string_view host = value.substr(0, colon);
  // Only letters, digits, dots and hyphens, not starting with a dot or hyphen.
  if (host.empty() || host.front() == '.' || host.front() == '-') return false;
  for (const unsigned char c : host) {
    if (!std::isalnum(c) && c != '.' && c != '-') return false;
  }
  if (colon == std::string_view::npos) return true;
  const std::string_view port = value.substr(colon + 1);
  int number = 0;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
  // The whole port must parse: "host:" and "host:80x" fail, "host:0" and "host:70000" are out of
  // range, "host:8080" passes.
  return error == std::errc{} && end == port.data() + port.size() && number >= 1 && number <= 65535;
}

bool IsHttpUrl(std::string_view value) {
  // Scheme matching is case-sensitive.
  for (const std::string_view scheme : {"http://", "https://"}) {
    if (value.starts_with(scheme)) {
      const std::string_view rest = value.substr(scheme.size());
      return IsHostAndPort(rest.substr(0, rest.find('/')));
    }
  }
  return false;
}

void ApplyEnvironment(Configuration& configuration) {
  const auto apply = [](const char* variable, auto& target) {
    // An empty variable counts as unset and leaves the default.
    if (const char* value = std::getenv(variable); value && *value) target = value;
  };
  apply("CORVANE_PUBLISHER_HOST", configuration.publisherHost);
  apply("CORVANE_SIGN_IN_URL_BASE", configuration.signInUrlBase);
  apply("CORVANE_SELLER_HOST", configuration.sellerHost);
  apply("CORVANE_FILTER_LIST_URL", configuration.filterListUrl);
  apply("CORVANE_PROGRAM_DIR", configuration.programDirectory);
}

}  // namespace corvane::state
