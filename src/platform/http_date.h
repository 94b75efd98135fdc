// Dates of HTTP header values ("Sun, 06 Nov 1994 08:49:37 GMT" and the older forms).
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace corvane::platform {

std::optional<std::chrono::system_clock::time_point> ParseHttpDate(const std::string& value);

}  // namespace corvane::platform
