// Query reading and page selection for the item-search service.
#include "sim/search_query.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace corvane::sim {

namespace {

// Only spaces and tabs count as blanks.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

const std::string* First(const QueryParams& params, const std::string& name) {
  const auto found = params.find(name);
  return found == params.end() ? nullptr : &found->second;
}

// An absent or unreadable value alike gives nullopt, so the caller keeps its default.
std::optional<double> NumberParam(const QueryParams& params, const std::string& name) {
  const std::string* value = First(params, name);
  return value ? ParseNumber(*value) : std::nullopt;
}

// Whole number in [low, high]; fractions are cut off.
std::int64_t Clamped(double value, double low, double high) {
  return static_cast<std::int64_t>(std::floor(std::clamp(value, low, high)));
}

// Money and rates in hundredths, bounded so that the conversion cannot overflow.
std::int64_t Hundredths(double value) {
  return std::llround(std::clamp(value, -1e13, 1e13) * 100);
}

}  // namespace

// The whole text, bar blanks and one leading plus, must be a single number: "1e3" reads as 1000,
// while "12abc", "inf" and "nan" give nullopt.
std::optional<double> ParseNumber(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty()) return std::nullopt;
  if (text.front() == '+') text.remove_prefix(1);  // from_chars takes no plus sign
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

SearchQuery ReadSearchQuery(const QueryParams& params) {
  SearchQuery query;
  if (const std::string* q = First(params, "q")) query.keyword = *q;
  // A toPage below 1 keeps the default; 2.7 becomes page 2.
  if (auto page = NumberParam(params, "toPage"); page && *page >= 1) {
    query.page = Clamped(*page, 1, 1e9);
  }
  // A perPageSize of 250 becomes 100; 0 keeps the default.
  if (auto size = NumberParam(params, "perPageSize"); size && *size >= 1) {
    query.perPageSize = Clamped(*size, 1, 100);
  }
  SearchFilters& filters = query.filters;
  if (auto rate = NumberParam(params, "startTkRate")) {
    // 12.5 becomes 1250; the result is further bounded to fit an int.
    filters.minTkRateHundredths =
        static_cast<int>(std::clamp<std::int64_t>(Hundredths(*rate), -1000000000, 1000000000));
  }
  if (auto sales = NumberParam(params, "startBiz30day")) {
    // Rounded up, so a minimum of 9.2 asks for at least 10 sales.
    filters.minBiz30day = static_cast<std::int64_t>(std::ceil(std::clamp(*sales, -1e15, 1e15)));
  }
  if (auto price = NumberParam(params, "startPrice")) filters.minPriceCents = Hundredths(*price);
  if (auto price = NumberParam(params, "endPrice")) filters.maxPriceCents = Hundredths(*price);
  // A value of 0 or less leaves the filter unset; 25 becomes 21 and 3.9 becomes 3.
  if (auto level = NumberParam(params, "startRatesum"); level && *level > 0) {
    filters.minShopLevel = static_cast<int>(Clamped(*level, 0, 21));
  }
  if (const std::string* type = First(params, "user_type")) {
    const std::string_view value = TrimBlanks(*type);
    // Only "0" or "1" after trimming sets the type; any other value is ignored.
    if (value == "0" || value == "1") filters.userType = value[0] - '0';
  }
  // The site's own page asks for items with a shop coupon both ways: dpyhq=1 and "dpyhq"
  // among the comma-separated shop tags. Either is honoured.
  if (const std::string* coupon = First(params, "dpyhq")) {
    // A dpyhq other than "1" clears the flag, but a shopTag read afterwards can still set it.
    filters.couponOnly = TrimBlanks(*coupon) == "1";
  }
  if (const std::string* tags = First(params, "shopTag")) {
    std::string_view rest = *tags;
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      // "a, dpyhq ,b" matches once its piece is trimmed; an empty piece from ",," matches nothing.
      if (TrimBlanks(rest.substr(0, comma)) == "dpyhq") filters.couponOnly = true;
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
  }
  return query;
}

// Every accepted item counts toward the totals, but only matches with an index in [first, last)
// are kept. Example: page 3 of size 20 keeps matches 40 to 59; with 45 matches, pages is 3 and the
// page holds 5. The pointers refer into `items`, which must outlive the page.
PageSlice SelectPage(const KeywordItems& items, const SearchQuery& query) {
  PageSlice page;
  page.info.page = query.page;
  page.info.perPageSize = query.perPageSize;
  const std::int64_t first = (query.page - 1) * query.perPageSize;
  const std::int64_t last = first + query.perPageSize;  // exclusive
  std::int64_t matched = 0;
  for (std::size_t i = 0; i < items.items.size(); ++i) {
    if (!query.filters.Accepts(items.items[i])) continue;
    if (matched >= first && matched < last) {
      page.itemJson.push_back(&items.itemJson[i]);
      // Separators are not counted here.
      page.bytes += items.itemJson[i].size();
    }
    ++matched;
  }
  page.info.items = matched;
  page.info.pages = (matched + query.perPageSize - 1) / query.perPageSize;
  return page;
}

}  // namespace corvane::sim
