/*
 * Tests Set-Cookie header lines against the cookie grammar and the answering host. SetCookiePair
 * takes one line, cuts the pair before the first ';', checks it with IsCookiePair, and then checks
 * the last Domain attribute with DomainMatches.
 */
#include "web/set_cookie.h"

#include <algorithm>

namespace corvane::web {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool IsTokenChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Control bytes, space, DEL and every byte of 0x80 or more fail, so a CP936 character never
  // forms part of a name.
  if (byte <= 0x20 || byte >= 0x7F) return false;
  constexpr std::string_view kSeparators = "()<>@,;:\\\"/[]?={}";
  return kSeparators.find(c) == std::string_view::npos;
}

bool IsCookieOctet(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x21 && byte <= 0x7E && c != '"' && c != ',' && c != ';' && c != '\\';
}

bool IsIpAddress(std::string_view host) {
  if (host.starts_with('[')) return true;
  return !host.empty() && std::all_of(host.begin(), host.end(),
                                      [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// The value of the last Domain attribute among `attributes` (the text after the pair), lower
// case and without a leading dot; empty when there is none or it is empty.
std::string DomainAttribute(std::string_view attributes) {
  std::string domain;
  // The loop does not stop at a match, so a later Domain attribute overrides an earlier one;
  // attributes without '=' are skipped.
  while (!attributes.empty()) {
    const std::size_t end = attributes.find(';');
    const std::string_view attribute = attributes.substr(0, end);
    attributes = end == std::string_view::npos ? std::string_view() : attributes.substr(end + 1);
    const std::size_t equals = attribute.find('=');
    if (equals == std::string_view::npos) continue;
    if (!EqualsIgnoringCase(TrimBlanks(attribute.substr(0, equals)), "domain")) continue;
    std::string_view value = TrimBlanks(attribute.substr(equals + 1));
    if (value.starts_with('.')) value.remove_prefix(1);
    // "Domain=.Example.COM" yields "example.com".
    domain.assign(value);
    std::transform(domain.begin(), domain.end(), domain.begin(), LowerAscii);
  }
  return domain;
}

}  // namespace

bool IsCookiePair(std::string_view pair) {
  const std::size_t equals = pair.find('=');
  // An empty name ("=v") and text without '=' are refused; an empty value ("a=") is accepted.
  if (equals == 0 || equals == std::string_view::npos) return false;
  const std::string_view name = pair.substr(0, equals);
  std::string_view value = pair.substr(equals + 1);
  if (!std::all_of(name.begin(), name.end(), IsTokenChar)) return false;
  // Quotes are stripped only as a pair: a value of "" becomes empty and passes, while a lone '"'
  // stays and fails the octet test.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  return std::all_of(value.begin(), value.end(), IsCookieOctet);
}

bool DomainMatches(std::string_view host, std::string_view domain) {
  if (host == domain) return true;
  return !domain.empty() && host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.' && !IsIpAddress(host);
}

std::optional<std::string> SetCookiePair(std::string_view line, std::string_view host) {
  const std::size_t colon = line.find(':');
  // The whole text before the colon is compared, untrimmed, so "Set-Cookie :" is not taken as a
  // Set-Cookie line.
  if (colon == std::string_view::npos || !EqualsIgnoringCase(line.substr(0, colon), "Set-Cookie")) {
    return std::nullopt;
  }
  const std::string_view value = line.substr(colon + 1);
  const std::size_t semicolon = value.find(';');
  const std::string_view pair = TrimBlanks(value.substr(0, semicolon));
  if (!IsCookiePair(pair)) return std::nullopt;
  if (semicolon != std::string_view::npos) {
    const std::string domain = DomainAttribute(value.substr(semicolon + 1));
    // Without a Domain attribute, or with an empty one, no host check is made and the pair is
    // returned.
    if (!domain.empty() && !DomainMatches(host, domain)) return std::nullopt;
  }
  return std::string(pair);
}

}  // namespace corvane::web
