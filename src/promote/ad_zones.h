// The publisher's sites and ad zones: listed from the ad-zone service, and a new ad zone made
// with a name the publisher chose. Each ad zone is a PID.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "json/json_document.h"
#include "promote/pid.h"
#include "promote/promotion_client.h"

namespace corvane::promote {

struct AdZoneEntry {
  std::string id;
  std::string name;  // CP936
};

struct PromotionSite {
  std::string memberId;
  std::string siteId;
  std::string name;  // CP936
  std::string gcid;
  std::vector<AdZoneEntry> adZones;

  Pid PidOf(const AdZoneEntry& adZone) const { return {memberId, siteId, adZone.id}; }
};

// The sites of a list answer (data.otherList, with their ad zones from data.otherAdzones);
// a site the answer gives no member or id for is left out.
std::vector<PromotionSite> ReadPromotionSites(const json::JsonDocument& answer);

// What an ad-zone request came to: the sites (or the new ad zone's PID), or why not. A signed-
// out session or a check stops with its class, so the caller can have a person deal with it.
struct AdZoneResult {
  ServiceAnswer service;
  std::vector<PromotionSite> sites;  // ListAdZones
  std::optional<Pid> created;        // CreateAdZone
  std::string message;               // CP936: the platform's message when it refused
  bool Ok() const { return service.Answered(); }
};

AdZoneResult ListAdZones(PromotionClient& client);

// Creates an ad zone named `nameCp936` in `site`.
AdZoneResult CreateAdZone(PromotionClient& client, const PromotionSite& site,
                          const std::string& nameCp936);

}  // namespace corvane::promote
