/*
 * Parses through libcurl's curl_getdate. Its -1 result for unreadable text becomes nothing, and
 * any other seconds value becomes a system-clock time.
 */
#include "platform/http_date.h"

#include <curl/curl.h>

namespace corvane::platform {

std::optional<std::chrono::system_clock::time_point> ParseHttpDate(const std::string& value) {
  const time_t seconds = curl_getdate(value.c_str(), nullptr);
  if (seconds == -1) return std::nullopt;
  return std::chrono::system_clock::from_time_t(seconds);
}

}  // namespace corvane::platform
