// Writing the answer texts. Item objects are written once per keyword (see catalogue.cpp),
// so a page is a few appends of ready text.
#include "sim/answer_json.h"

#include <algorithm>

#include <boost/json/serialize.hpp>
#include <boost/json/string_view.hpp>

namespace corvane::sim {

namespace {

// Uses std::to_string, so the number is plain decimal with a leading minus for negatives and no
// separators, which is valid JSON.
void AppendInteger(std::string& out, std::int64_t value) {
  out += std::to_string(value);
}

// Writes only the quoted name and the colon. The value and any comma are the caller's job. The
// name is copied without escaping, so it must hold no quote or backslash.
void AppendField(std::string& out, std::string_view name) {
  out += '"';
  out += name;  // field names are plain ASCII
  out += "\":";
}

// Each Append*Field helper ends with a comma. The last field of an object therefore has to be
// written without one, as ItemJson does at its end.
void AppendStringField(std::string& out, std::string_view name, std::string_view value) {
  AppendField(out, name);
  AppendJsonString(out, value);
  out += ',';
}

void AppendIntegerField(std::string& out, std::string_view name, std::int64_t value) {
  AppendField(out, name);
  AppendInteger(out, value);
  out += ',';
}

// The value is a bare JSON number with exactly two decimals, not a string. For example, 5600 gives
// "zkPrice":56.00,.
void AppendCentsField(std::string& out, std::string_view name, std::int64_t cents) {
  AppendField(out, name);
  AppendCents(out, cents);
  out += ',';
}

// The raw text is inserted unchanged, so it must already be a complete JSON value such as null.
void AppendRawField(std::string& out, std::string_view name, std::string_view raw) {
  AppendField(out, name);
  out += raw;
  out += ',';
}

// Opens the outer data object and writes a complete head object, but leaves data open. Callers go
// on with ",\"paginator\"" and close data themselves. docsfind carries info.items, the count of
// filtered items, not the count on this page.
void AppendHead(std::string& out, std::string_view status, const PageInfo& info,
                std::string_view searchUrl) {
  out += "{\"head\":{\"version\":\"1.0\",\"status\":";
  AppendJsonString(out, status);
  out += ",\"pageNo\":";
  AppendInteger(out, info.page);
  out += ",\"pageSize\":";
  AppendInteger(out, info.perPageSize);
  out += ",\"searchUrl\":";
  AppendJsonString(out, searchUrl);
  out += ",\"docsfind\":";
  AppendInteger(out, info.items);
  out += ",\"responseTxt\":null,\"errmsg\":null,\"pvid\":\"sandbox-pvid\"}";
}

}  // namespace

// Serialising a boost::json::string_view gives the surrounding quotes plus escaping, so an ASCII
// quote in a title comes out as \".
void AppendJsonString(std::string& out, std::string_view utf8) {
  out += boost::json::serialize(boost::json::string_view(utf8.data(), utf8.size()));
}

// Writes the sign first, then the whole part, then two digits from the remainder. For example, 308
// gives 3, then 0 and 8, so 3.08. -5 gives -0.05.
void AppendCents(std::string& out, std::int64_t cents) {
  if (cents < 0) {
    out += '-';
    cents = -cents;
  }
  AppendInteger(out, cents / 100);
  out += '.';
  // Tens digit of the cents. For 308, 308 % 100 = 8 and 8 / 10 = 0.
  out += static_cast<char>('0' + cents % 100 / 10);
  out += static_cast<char>('0' + cents % 10);
}

// Fields are written in a fixed order. The title comes in separately from item.title so that the
// keyword's highlighted form is shown. The reservation is a size estimate only.
std::string ItemJson(const Item& item, std::string_view title) {
  std::string out;
  out.reserve(1400);
  out += '{';
  AppendRawField(out, "tkSpecialCampaignIdRateMap", "null");
  AppendIntegerField(out, "eventCreatorId", 0);
  AppendIntegerField(out, "rootCatId", item.rootCatId);
  AppendIntegerField(out, "leafCatId", item.leafCatId);
  AppendRawField(out, "debugInfo", "null");
  AppendIntegerField(out, "rootCatScore", 0);
  AppendStringField(out, "nick", item.nick);
  AppendIntegerField(out, "sellerId", static_cast<std::int64_t>(item.sellerId));
  AppendIntegerField(out, "userType", item.userType);
  AppendIntegerField(out, "ratesum", item.shopLevel);
  AppendStringField(out, "title", title);
  AppendIntegerField(out, "auctionId", static_cast<std::int64_t>(item.auctionId));
  AppendStringField(out, "pictUrl", item.pictUrl);
  AppendStringField(out, "auctionUrl", item.auctionUrl);
  AppendStringField(out, "shopTitle", item.shopTitle);
  AppendCentsField(out, "zkPrice", item.zkPriceCents);
  AppendCentsField(out, "reservePrice", item.reservePriceCents);
  AppendIntegerField(out, "biz30day", item.biz30day);
  // The rate is held in hundredths of a percent, so the cents formatting prints it directly. For
  // example, 550 gives 5.50.
  AppendCentsField(out, "tkRate", item.tkRateHundredths);
  AppendCentsField(out, "tkCommFee", item.tkCommFeeCents);
  AppendIntegerField(out, "totalNum", item.totalNum);
  AppendCentsField(out, "totalFee", item.totalFeeCents);
  AppendRawField(out, "couponActivityId", "null");
  AppendIntegerField(out, "couponAmount", item.couponAmount);
  AppendCentsField(out, "couponStartFee", item.couponStartFeeCents);
  std::string couponInfo;
  // The coupon text exists only for items with a coupon. The start fee is truncated to whole
  // units. For example, 5000 cents and amount 10 put the figures 50 and 10 into the text.
  if (item.couponAmount > 0) {
    couponInfo = "满" + std::to_string(item.couponStartFeeCents / 100) + "元减" +
                 std::to_string(item.couponAmount) + "元";
  }
  AppendStringField(out, "couponInfo", couponInfo);
  AppendIntegerField(out, "couponTotalCount", item.couponTotalCount);
  AppendIntegerField(out, "couponLeftCount", item.couponLeftCount);
  AppendStringField(out, "couponEffectiveStartTime", item.couponEffectiveStartTime);
  AppendStringField(out, "couponEffectiveEndTime", item.couponEffectiveEndTime);
  std::string couponLink;
  // Built only from auctionId and sellerId, so the same item always gets the same link. Without a
  // coupon the field is an empty string.
  if (item.couponAmount > 0) {
    couponLink = "http://uland.sandbox.localhost/coupon/edetail?e=" +
                 std::to_string(item.auctionId % 1000000007) + "%3D%3D&traceId=0b0b" +
                 std::to_string(item.sellerId);
  }
  AppendStringField(out, "couponLink", couponLink);
  AppendRawField(out, "couponLinkTaoToken", "null");
  AppendRawField(out, "couponShortLink", "null");
  AppendIntegerField(out, "dayLeft", -1);
  AppendRawField(out, "eventRate", "null");
  AppendRawField(out, "hasRecommended", "null");
  AppendRawField(out, "hasSame", "null");
  AppendRawField(out, "hasUmpBonus", "null");
  // This is 1 exactly when userType is 1, and 0 otherwise.
  AppendIntegerField(out, "includeDxjh", item.userType == 1 ? 1 : 0);
  AppendRawField(out, "isBizActivity", "null");
  // Derived from sellerId as 1500 + sellerId % 2000 hundredths, so it lies between 15.00 and
  // 34.99. For example, sellerId 1000001234 gives 1500 + 1234, printed as 27.34.
  AppendCentsField(out, "rlRate", 1500 + static_cast<std::int64_t>(item.sellerId % 2000));
  // Built by appending: GCC 12 warns falsely (-Wrestrict) about "-" + std::to_string(...).
  std::string sameItemPid = "-";
  sameItemPid += std::to_string(item.auctionId % 998244353);
  AppendStringField(out, "sameItemPid", sameItemPid);
  AppendRawField(out, "tkMktStatus", "null");
  AppendRawField(out, "tkFinalRate", "null");
  AppendRawField(out, "tkFinalFee", "null");
  AppendRawField(out, "umpBonus", "null");
  // A long tag list, as the platform sends; it gives pages their realistic size.
  std::string tags;
  // Starts at auctionId % 97 + 1 and makes 28 steps, each multiplying by 7 modulo 4093. Each value
  // is printed plus 300, separated by spaces. A start of 1 gives 301 307 349 643 and so on.
  for (std::uint64_t tag = item.auctionId % 97 + 1, i = 0; i < 28; ++i, tag = tag * 7 % 4093) {
    if (!tags.empty()) tags += ' ';
    tags += std::to_string(tag + 300);
  }
  AppendStringField(out, "auctionTag", tags);
  // The last field is written by hand so that no comma comes before the closing brace.
  AppendField(out, "reserve");
  out += "null}";
  return out;
}

// Item texts are appended verbatim through the pointers, so the strings they point to must stay
// alive for the whole call.
std::string SearchAnswerJson(const PageInfo& info, std::string_view searchUrl,
                             const std::vector<const std::string*>& itemJson,
                             std::size_t approxBytes) {
  std::string out;
  out.reserve(approxBytes + 1024);
  out += "{\"data\":";
  AppendHead(out, "OK", info, searchUrl);
  // The paginator is computed from info alone, not from itemJson.size(). For example, page 3 with
  // size 40 and 95 items gives offset 80, beginIndex 81 and endIndex min(120, 95) = 95.
  const std::int64_t offset = (info.page - 1) * info.perPageSize;
  const std::int64_t endIndex = std::min(offset + info.perPageSize, info.items);
  out += ",\"paginator\":{\"length\":";
  AppendInteger(out, info.perPageSize);
  out += ",\"offset\":";
  AppendInteger(out, offset);
  out += ",\"page\":";
  AppendInteger(out, info.page);
  out += ",\"beginIndex\":";
  AppendInteger(out, offset + 1);
  out += ",\"endIndex\":";
  AppendInteger(out, endIndex);
  out += ",\"items\":";
  AppendInteger(out, info.items);
  out += ",\"pages\":";
  AppendInteger(out, info.pages);
  out += ",\"itemsPerPage\":";
  AppendInteger(out, info.perPageSize);
  out += "},\"pageList\":[";
  // Commas go only between objects, so an empty vector gives [].
  for (std::size_t i = 0; i < itemJson.size(); ++i) {
    if (i > 0) out += ',';
    out += *itemJson[i];
  }
  out += "],\"navigator\":null,\"extraInfo\":null},";
  out += "\"info\":{\"message\":null,\"pvid\":\"sandbox-pvid\",\"ok\":true},";
  out += "\"ok\":true,\"invalidKey\":null}";
  return out;
}

// Uses the same head as a search, but with status NOT_LOGIN. It closes the data object itself,
// with null paginator and pageList.
std::string NotLoginAnswerJson(const PageInfo& info, std::string_view searchUrl) {
  std::string out = "{\"data\":";
  AppendHead(out, "NOT_LOGIN", info, searchUrl);
  out += ",\"paginator\":null,\"pageList\":null},";
  out += "\"info\":{\"message\":\"nologin\",\"ok\":false},\"ok\":false,\"invalidKey\":null}";
  return out;
}

// The url is escaped through AppendJsonString, so quotes or backslashes in it cannot break the
// object.
std::string CheckAnswerJson(std::string_view url) {
  std::string out = "{\"rgv587_flag\":\"sm\",\"url\":";
  AppendJsonString(out, url);
  return out + "}";
}

// data is inserted unescaped and must be one complete JSON value.
std::string OkEnvelope(std::string_view data) {
  std::string out = "{\"data\":";
  out += data;
  return out + ",\"info\":{\"message\":null,\"ok\":true},\"ok\":true,\"invalidKey\":null}";
}

// The data object is left open here and closed by the noLogin field appended in the OkEnvelope
// call.
std::string SignedInContextJson(std::uint64_t memberId, std::string_view nickUtf8) {
  std::string data = "{\"memberid\":" + std::to_string(memberId) + ",\"mmNick\":";
  AppendJsonString(data, nickUtf8);
  return OkEnvelope(data + ",\"noLogin\":false}");
}

std::string SignedOutContextJson() {
  return OkEnvelope("{\"noLogin\":true}");
}

}  // namespace corvane::sim
