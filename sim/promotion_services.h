// The sandbox's promotion services for a signed-in publisher: the list of their site and ad
// zones, a new ad zone, and the conversion of an item into the publisher's promotion link,
// 淘口令 and coupon link. Everything is made from the member number and the item id alone
// (no clock, no randomness), so the same request always gets the same answer; the ad zones a
// publisher creates are kept for the server's life. The answers share the platform's envelope
// ({"data":...,"info":{...},"ok":...,"invalidKey":null}).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/catalogue.h"

namespace corvane::sim {

struct AdZone {
  std::uint64_t id = 0;
  std::string nameUtf8;
};

// A publisher's account: one site with its ad zones, two of them there from the start.
struct PublisherAccount {
  std::uint64_t memberId = 0;
  std::uint64_t siteId = 0;
  std::string siteNameUtf8;
  std::string gcid;
  std::vector<AdZone> adZones;
};

// The ad zones publishers created, on top of the two every account starts with. Thread-safe;
// bounded per publisher, so a loop of creations cannot exhaust memory.
class AdZoneBook {
 public:
  static constexpr std::size_t kMaxCreatedPerMember = 100;
  static constexpr std::size_t kMaxNameBytes = 96;

  PublisherAccount Account(std::uint64_t memberId) const;

  // Creates an ad zone of `siteId` named `nameUtf8` for the member: its id, or the platform's
  // message (UTF-8) when the site is not theirs, the name is empty or too long, or there are
  // too many already.
  struct Created {
    std::uint64_t adZoneId = 0;
    std::string errorUtf8;
  };
  Created Create(std::uint64_t memberId, std::string_view siteId, std::string_view nameUtf8);

 private:
  mutable std::mutex mutex_;
  std::map<std::uint64_t, std::vector<AdZone>> created_;
};

// A decimal id as a query sends it (1 to 19 digits, not 0); nothing for anything else.
std::optional<std::uint64_t> IdOf(std::string_view text);
// The PID of the account's ad zone `adZoneId`: "mm_<member>_<site>_<adzone>".
std::string PidText(const PublisherAccount& account, std::uint64_t adZoneId);

// The answers (UTF-8 JSON text).
std::string AdZoneListJson(const PublisherAccount& account);
std::string AdZoneCreatedJson(std::uint64_t siteId, std::uint64_t adZoneId);
// A refusal: "ok" false with the platform's message.
std::string RefusalJson(std::string_view messageUtf8);

// Whether an item can be promoted: most can, a few (about one in twenty) cannot.
bool IsPromotable(std::uint64_t auctionId);

// The answer of a conversion of `auctionId` for the ad zone `adZoneId` of `siteId`. Its links
// carry the PID mm_<member>_<site>_<adzone>; an item with a coupon (`item`, when the catalogue
// knows it) also gets the coupon's link and 淘口令. An item that cannot be promoted is answered
// "ok" with no links at all. A site or ad zone that is not the member's is refused.
std::string AuctionCodeJson(const PublisherAccount& account, std::string_view siteId,
                            std::string_view adZoneId, std::string_view auctionId,
                            const Item* item);

}  // namespace corvane::sim
