#include "promote/ad_zones.h"

#include "web/encoding.h"

namespace corvane::promote {

std::vector<PromotionSite> ReadPromotionSites(const json::JsonDocument& answer) {
  const json::JsonDocument data = answer.GetObject("data");
  const json::JsonDocument others = data.GetObject("otherList");
  const json::JsonDocument zones = data.GetObject("otherAdzones");
  std::vector<PromotionSite> sites;
  for (int i = 0; i < others.GetArrayLength(); ++i) {
    const json::JsonDocument entry = others.GetArrayItem(i);
    PromotionSite site{entry.GetText("memberid"),
                       entry.GetText("siteid"),
                       entry.GetText("name"),
                       entry.GetText("gcid"),
                       {}};
    if (site.memberId.empty() || site.siteId.empty()) continue;
    for (int z = 0; z < zones.GetArrayLength(); ++z) {
      const json::JsonDocument zoneSite = zones.GetArrayItem(z);
      if (zoneSite.GetText("id") != site.siteId) continue;
      const json::JsonDocument sub = zoneSite.GetObject("sub");
      for (int a = 0; a < sub.GetArrayLength(); ++a) {
        const json::JsonDocument adZone = sub.GetArrayItem(a);
        if (adZone.GetText("id").empty()) continue;
        site.adZones.push_back({adZone.GetText("id"), adZone.GetText("name")});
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
  if (result.Ok() && !adZoneId.empty()) {
    result.created = Pid{site.memberId, siteId.empty() ? site.siteId : siteId, adZoneId};
  } else {
    result.message = result.service.answer.GetText("info.message");
  }
  return result;
}

}  // namespace corvane::promote
