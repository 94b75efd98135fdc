// Configuration values: compiled-in defaults for the live platform, overridden by the command
// line or the environment. The program keeps no settings file.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "state/run_settings.h"

namespace corvane::state {

struct Configuration {
  std::string publisherHost = "pub.alimama.com";  // host[:port] of the item-search service
  // Scheme and host of the marketplace's sign-in page (the sandbox serves it over http).
  std::string signInUrlBase = "https://login.taobao.com";
  std::string sellerHost = "sell.taobao.com";  // where the sign-in page sends the browser
  // The online filter keyword list: its URL, or its server's ("http://host[:port]"), which
  // then serves it at /keywords/guolv.txt. The list has no live server.
  std::string filterListUrl;
  // A search answer that grows past this size is abandoned as a failed page (its stall limit
  // is one of the run settings).
  std::size_t maxAnswerBytes = std::size_t{16} << 20;
  // Pacing, retries and the stall limit of the search requests: where the settings the
  // program starts with come from.
  RunSettings runSettings;
  // Where the keyword file and the filter keyword file lie.
  std::filesystem::path programDirectory = ExecutableDirectory();

  // The directory of the running executable (/proc/self/exe), or the current directory.
  static std::filesystem::path ExecutableDirectory();
};

// "host" or "host:port" (port 1 to 65535), the form of the configured host values.
bool IsHostAndPort(std::string_view value);
// "http://" or "https://" followed by a host[:port] and, optionally, a path.
bool IsHttpUrl(std::string_view value);

// Applies CORVANE_PUBLISHER_HOST, CORVANE_SIGN_IN_URL_BASE, CORVANE_SELLER_HOST,
// CORVANE_FILTER_LIST_URL and CORVANE_PROGRAM_DIR where they are set and not empty.
void ApplyEnvironment(Configuration& configuration);

}  // namespace corvane::state
