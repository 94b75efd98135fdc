/*
 * Checks single PID ids, splits a PID text into its three ids and joins them back into text.
 */
#include "promote/pid.h"

#include <array>

namespace corvane::promote {

bool IsPidId(std::string_view text) {
  return !text.empty() && text.size() <= 19 &&
         text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<Pid> ParsePid(std::string_view text) {
  if (!text.starts_with("mm_")) return std::nullopt;
  text.remove_prefix(3);
  std::array<std::string_view, 3> ids;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // The first two ids end at the next '_', and the last takes the rest. So "mm_1_2_3_4" fails,
    // because "3_4" is not all digits.
    const std::size_t end = i + 1 < ids.size() ? text.find('_') : text.size();
    if (end == std::string_view::npos) return std::nullopt;
    ids[i] = text.substr(0, end);
    if (!IsPidId(ids[i])) return std::nullopt;
    // std::min keeps remove_prefix in range after the last id has taken the whole remaining text.
    text.remove_prefix(std::min(text.size(), end + 1));
  }
  return Pid{std::string(ids[0]), std::string(ids[1]), std::string(ids[2])};
}

std::string PidText(const Pid& pid) {
  return "mm_" + pid.memberId + "_" + pid.siteId + "_" + pid.adZoneId;
}

}  // namespace corvane::promote
