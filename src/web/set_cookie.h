// Reading the Set-Cookie lines of an answer: which header lines set a cookie, the cookie pair
// they set, and whether their Domain attribute lets them set it for the host that answered.
// Lines are CP936 text as the transport hands them on; a well-formed cookie is ASCII.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::web {

// True for "name=value" with a name of token characters and a value of cookie characters
// (printable ASCII without blank, '"', ',', ';' and '\'), the value perhaps in double quotes.
bool IsCookiePair(std::string_view pair);

// True when a cookie whose Domain attribute is `domain` (lower case, no leading dot) may be
// set by and sent to `host` (lower case): the same name, or a host name ending in "." and
// the domain. An IP address matches only itself.
bool DomainMatches(std::string_view host, std::string_view domain);

// The cookie pair that one answer header line sets for `host`: nothing when the line is no
// Set-Cookie line (its name, before the first colon, compared without regard to case), when
// its pair is not well-formed, or when its Domain attribute does not match `host`.
std::optional<std::string> SetCookiePair(std::string_view line, std::string_view host);

}  // namespace corvane::web
