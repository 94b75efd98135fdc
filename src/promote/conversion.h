// One item converted into the publisher's own promotion: the request for it and what its
// answer gives (the promotion link, the 淘口令, the coupon's link and 淘口令).
#pragma once

#include <optional>
#include <string>

#include "json/json_document.h"
#include "promote/pid.h"

namespace corvane::promote {

// The texts of a conversion, CP936.
struct PromotionLinks {
  std::string promotionLink;  // the short link, or the long one when there is no short one
  std::string taoToken;
  std::string couponLink;
  std::string couponTaoToken;

  friend bool operator==(const PromotionLinks&, const PromotionLinks&) = default;
};

// The query of the conversion service for `itemId` with the ad zone of `pid` (the session's
// fields follow it).
std::string ConversionQuery(const std::string& itemId, const Pid& pid);
inline constexpr const char* kConversionPath = "/common/code/getAuctionCode.json";

// The links of an answer; nothing when it holds no promotion link (neither shortLinkUrl nor
// clickUrl): the item was not converted, whatever else the answer holds.
std::optional<PromotionLinks> ReadPromotionLinks(const json::JsonDocument& answer);

}  // namespace corvane::promote
