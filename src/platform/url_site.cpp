/*
 * Parses a URL with libcurl's URL API into its lower-cased scheme, lower-cased host and numeric
 * port, and accepts only http and https. It also decides whether a move from one such site to
 * another keeps a request on its site. SiteOf turns the text into its wire form first, then reads
 * each part through Part. SiteOfHost wraps a configured host in a plain-http URL and hands it to
 * SiteOf.
 */
#include "platform/url_site.h"

#include <algorithm>
#include <charconv>

#include "platform/curl_handles.h"
#include "platform/wire_url.h"

namespace corvane::platform {

namespace {

constexpr int kHttpPort = 80;
constexpr int kHttpsPort = 443;

// One part of a parsed URL; nothing when libcurl has none to give.
std::optional<std::string> Part(CURLU* url, CURLUPart part, unsigned int flags = 0) {
  char* value = nullptr;
  // Any libcurl error, including a part the URL does not have, gives nothing. The buffer libcurl
  // returns is copied first and freed after.
  if (curl_url_get(url, part, &value, flags) != CURLUE_OK || value == nullptr) return std::nullopt;
  std::string text(value);
  curl_free(value);
  return text;
}

// Only the bytes A to Z are lowered; every other byte, including those of multibyte text, passes
// unchanged.
std::string LowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  return text;
}

}  // namespace

std::optional<UrlSite> SiteOf(std::string_view url) {
  curl::EnsureGlobalInit();
  curl::UrlHandle parsed(curl_url());
  const std::string wire = WireUrl(url);
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, wire.c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  const std::optional<std::string> scheme = Part(parsed.get(), CURLUPART_SCHEME);
  const std::optional<std::string> host = Part(parsed.get(), CURLUPART_HOST);
  const std::optional<std::string> port = Part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || !port || host->empty()) return std::nullopt;
  UrlSite site{LowerAscii(*scheme), LowerAscii(*host), 0};
  if (site.scheme != "http" && site.scheme != "https") return std::nullopt;
  const char* const end = port->data() + port->size();
  // Any byte after the digits stops ptr short of the end, and the URL then gives nothing.
  if (std::from_chars(port->data(), end, site.port).ptr != end) return std::nullopt;
  return site;
}

std::optional<UrlSite> SiteOfHost(std::string_view hostAndPort) {
  // This rejects text that would bring a path, query, fragment or user part into the URL built
  // below. For example, "a.example/x" gives nothing, while "a.example:8080" gives http, a.example
  // and 8080.
  if (hostAndPort.empty() || hostAndPort.find_first_of("/?#@") != std::string_view::npos) {
    return std::nullopt;
  }
  return SiteOf("http://" + std::string(hostAndPort) + "/");
}

bool StaysOnSite(const UrlSite& from, const UrlSite& to) {
  // Apart from equal sites, only one step counts as staying on the site: http on 80 to https on
  // 443 on the same host. The reverse step, or any other port, leaves the site.
  if (from == to) return true;
  return from.host == to.host && from.scheme == "http" && from.port == kHttpPort &&
         to.scheme == "https" && to.port == kHttpsPort;
}

}  // namespace corvane::platform
