/*
 * Reads the publisher's sites and ad zones from the ad-zone service's answer, and asks the
 * service, through a PromotionClient, to list them or to create a new zone. ListAdZones fetches
 * the list and hands the answer to ReadPromotionSites, which joins data.otherList with
 * data.otherAdzones by site id. CreateAdZone posts the new zone's name and builds its PID from the
 * answer. Both return an AdZoneResult that keeps the service answer and, when the platform
 * refused, its message.
 */
#include "promote/ad_zones.h"

#include <unordered_map>

#include "web/encoding.h"

namespace corvane::promote {

std::vector<PromotionSite> ReadPromotionSites(const json::JsonDocument& answer) {
  const json::JsonDocument data = answer.GetObject("data");
  const json::JsonDocument others = data.GetObject("otherList");
  const json::JsonDocument zones = data.GetObject("otherAdzones");
  // Each site's lists of ad zones, found by its id once (not once per site).
  std::unordered_map<std::string, std::vector<int>> zoneListsOfSite;
  // Several zone groups may carry the same site id, so each id keeps the index of every group that
  // has it. An empty id never matches, because sites with empty ids are skipped below.
  for (int z = 0; z < zones.GetArrayLength(); ++z) {
    zoneListsOfSite[zones.GetArrayItem(z).GetText("id")].push_back(z);
  }
  // Ids go into the links' PIDs and the conversion's query: only digits are taken.
  std::vector<PromotionSite> sites;
  for (int i = 0; i < others.GetArrayLength(); ++i) {
    const json::JsonDocument entry = others.GetArrayItem(i);
    PromotionSite site{entry.GetText("memberid"),
                       entry.GetText("siteid"),
                       entry.GetText("name"),
                       entry.GetText("gcid"),
                       {}};
    // A site whose member or site id is not all digits is dropped, together with its zones.
    if (!IsPidId(site.memberId) || !IsPidId(site.siteId)) continue;
    if (const auto lists = zoneListsOfSite.find(site.siteId); lists != zoneListsOfSite.end()) {
      for (const int z : lists->second) {
        const json::JsonDocument sub = zones.GetArrayItem(z).GetObject("sub");
        for (int a = 0; a < sub.GetArrayLength(); ++a) {
          const json::JsonDocument adZone = sub.GetArrayItem(a);
          // A zone with a malformed id is dropped, but its site is kept even when it is left with
          // no zones.
          if (!IsPidId(adZone.GetText("id"))) continue;
          site.adZones.push_back({adZone.GetText("id"), adZone.GetText("name")});
        }
      }
    }
    sites.push_back(std::move(site));
  }
  return sites;
}

AdZoneResult ListAdZones(PromotionClient& client) {
  AdZoneResult result;
  result.service = client.Get("/common/adzone/newSelfAdzone2.json", "tag=29&itemId=&blockId=");
  if (result.Ok()) {
    result.sites = ReadPromotionSites(result.service.answer);
  } else {
    result.message = result.service.answer.GetText("info.message");
  }
  return result;
}

AdZoneResult CreateAdZone(PromotionClient& client, const PromotionSite& site,
                          const std::string& nameCp936) {
  const std::string fields =
      "tag=29&gcid=" + web::UrlEncode(site.gcid, true) +
      "&siteid=" + web::UrlEncode(site.siteId, true) +
      "&selectact=add&newadzonename=" + web::UrlEncode(nameCp936, true, true);
  AdZoneResult result;
  result.service = client.Post("/common/adzone/selfAdzoneCreate.json", fields);
  const json::JsonDocument data = result.service.answer.GetObject("data");
  const std::string siteId = data.GetText("siteId");
  const std::string adZoneId = data.GetText("adzoneId");
  // The answer's siteId wins when it has one; when it is empty, the site's own id is used. For
  // example, adzoneId "123" with no siteId gives the PID of `site`'s member and site ids with zone
  // 123.
  const Pid created{site.memberId, siteId.empty() ? site.siteId : siteId, adZoneId};
  // The PID is kept only when the service answered and all three ids are digits. In any other case
  // the platform's message is read instead.
  if (result.Ok() && IsPidId(created.memberId) && IsPidId(created.siteId) &&
      IsPidId(created.adZoneId)) {
    result.created = created;
  } else {
    result.message = result.service.answer.GetText("info.message");
  }
  return result;
}

}  // namespace corvane::promote
