// The publisher's ad zone as the platform names it in links: the PID
// "mm_<memberid>_<siteid>_<adzoneid>", three decimal ids.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::promote {

struct Pid {
  std::string memberId;
  std::string siteId;
  std::string adZoneId;

  friend bool operator==(const Pid&, const Pid&) = default;
};

// One id of a PID: 1 to 19 digits.
bool IsPidId(std::string_view text);

// The PID of a text: "mm_" and three ids (IsPidId) joined by "_", nothing around it.
std::optional<Pid> ParsePid(std::string_view text);

std::string PidText(const Pid& pid);

}  // namespace corvane::promote
