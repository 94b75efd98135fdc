/*
 * Builds the conversion service's query for one item and ad zone, and reads the promotion texts
 * from its answer.
 */
#include "promote/conversion.h"

#include "engine/result_rows.h"
#include "web/encoding.h"

namespace corvane::promote {

// Only the item id is URL-encoded; the ad zone and site ids are inserted as they stand.
std::string ConversionQuery(const std::string& itemId, const Pid& pid) {
  return "auctionid=" + web::UrlEncode(itemId, true) + "&adzoneid=" + pid.adZoneId +
         "&siteid=" + pid.siteId + "&scenes=1";
}

std::optional<PromotionLinks> ReadPromotionLinks(const json::JsonDocument& answer) {
  const json::JsonDocument data = answer.GetObject("data");
  // The platform's texts reach the list and the files: no control characters.
  const auto text = [&data](const char* field) {
    return engine::WithoutControlCharacters(data.GetText(field));
  };
  PromotionLinks links;
  links.promotionLink = text("shortLinkUrl");
  // The short link comes first and clickUrl is the fallback. With neither, the answer counts as
  // not converted, even when it carries a token.
  if (links.promotionLink.empty()) links.promotionLink = text("clickUrl");
  if (links.promotionLink.empty()) return std::nullopt;
  links.taoToken = text("taoToken");
  links.couponLink = text("couponLink");
  links.couponTaoToken = text("couponLinkTaoToken");
  return links;
}

}  // namespace corvane::promote
