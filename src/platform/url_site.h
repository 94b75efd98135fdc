// The site of a URL (scheme, host, port) and the rule for which redirects keep a request on
// its site. A request's own headers (its cookies, its Referer) are meant for the site it was
// opened for; the transport and the web client use this rule to keep them there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::platform {

struct UrlSite {
  std::string scheme;  // "http" or "https"
  std::string host;    // lower case
  int port = 0;        // the scheme's default port when the URL names none

  bool operator==(const UrlSite&) const = default;
};

// The site of an http or https URL (CP936 text or its wire form); nothing for any other text.
std::optional<UrlSite> SiteOf(std::string_view url);

// The site of "host[:port]" as the configuration names a host, reached over plain http.
std::optional<UrlSite> SiteOfHost(std::string_view hostAndPort);

// Whether a request opened for `from` stays on its site at `to`: the same scheme, host and
// port, or the same host made secure (http on its default port to https on its default
// port). Another host, another port or a step down to plain http leaves the site.
bool StaysOnSite(const UrlSite& from, const UrlSite& to);

}  // namespace corvane::platform
