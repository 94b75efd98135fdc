// The sandbox's ad-zone and conversion services over loopback: the signed-in publisher's
// site and two ad zones, a new ad zone kept, conversions that carry the PID and the coupon of
// items that have one, a few items that cannot be promoted, and the search's session, check
// and busy rules; and the search's coupon switch.
#include <gtest/gtest.h>
#include <httplib.h>

#include <boost/json.hpp>
#include <set>
#include <string>

#include "sandbox_fixture.h"
#include "sim/promotion_services.h"
#include "sim/sandbox_server.h"

namespace corvane::sim::testing {
namespace {

namespace json = boost::json;

// The helpers send the ad-zone list, the link conversion and the ad-zone creation to the publisher
// host, each with the fixture session's token in _tb_token_, and parse the answer as JSON.
class PromotionServicesTest : public SandboxTest {
 protected:
  // With no answer it returns JSON null, so a caller's later .at() throws and the test fails. A
  // non-200 status is recorded, but the body is still parsed.
  json::value GetJson(const std::string& path, const std::string& cookies) {
    const httplib::Result result = Get(path, "pub", cookies);
    EXPECT_TRUE(result);
    if (!result) return nullptr;
    EXPECT_EQ(result->status, 200) << path;
    return json::parse(result->body);
  }
  // The answer lists the publisher's sites under otherList and their ad zones under otherAdzones,
  // with each zone group's id matching its site's id.
  json::value AdZones() {
    return GetJson("/common/adzone/newSelfAdzone2.json?tag=29&itemId=&blockId=&t=1&_tb_token_=" +
                       session_.token + "&pvid=p",
                   session_.cookies);
  }
  // Cookies are a separate argument, so a signed-out call can send "" while the URL still holds
  // the token.
  json::value Convert(const std::string& item, const std::string& site, const std::string& zone,
                      const std::string& cookies) {
    return GetJson("/common/code/getAuctionCode.json?auctionid=" + item + "&adzoneid=" + zone +
                       "&siteid=" + site + "&scenes=1&t=1&_tb_token_=" + session_.token + "&pvid=p",
                   cookies);
  }
  json::value Create(const std::string& site, const std::string& name) {
    httplib::Client client("127.0.0.1", server_.Port());
    const httplib::Params form{{"tag", "29"},
                               {"gcid", "8"},
                               {"siteid", site},
                               {"selectact", "add"},
                               {"newadzonename", name},
                               {"t", "1"},
                               {"_tb_token_", session_.token},
                               {"pvid", "p"}};
    // httplib sends Params as a url-encoded form body; the answer is null when the request got no
    // answer.
    const httplib::Result result = client.Post(
        "/common/adzone/selfAdzoneCreate.json",
        httplib::Headers{{"Host", HostHeader("pub")}, {"Cookie", session_.cookies}}, form);
    EXPECT_TRUE(result);
    return result ? json::parse(result->body) : json::value(nullptr);
  }
  // Items of a search, with their coupons.
  json::array Items(const Filters& filters = {}) {
    // Takes the first page of "abc" with the default filters, at most 40 items.
    return SearchJson("abc", 1, filters).at("data").at("pageList").as_array();
  }
};

TEST_F(PromotionServicesTest, TheSignedInPublisherHasOneSiteWithTwoAdZonesAndCanAddOne) {
  const json::value list = AdZones();
  EXPECT_EQ(list.at("ok"), true);
  const json::object& site = list.at("data").at("otherList").at(0).as_object();
  const json::object& zones = list.at("data").at("otherAdzones").at(0).as_object();
  EXPECT_EQ(site.at("siteid"), zones.at("id"));
  EXPECT_TRUE(site.at("memberid").is_int64());
  ASSERT_EQ(zones.at("sub").as_array().size(), 2u);
  // What the standalone sandbox prints for --pid: the session user's ad zones.
  const std::string prefix =
      "mm_" + json::serialize(site.at("memberid")) + "_" + json::serialize(site.at("siteid")) + "_";
  // A PID is "mm_", member, site and zone joined by underscores; member 11, site 22 and zones 33
  // and 44 give mm_11_22_33 and mm_11_22_44.
  EXPECT_EQ(server_.AdZonePids("sandbox"),
            (std::vector<std::string>{prefix + json::serialize(zones.at("sub").at(0).at("id")),
                                      prefix + json::serialize(zones.at("sub").at(1).at("id"))}));
  // The same answer again: nothing depends on the clock.
  EXPECT_EQ(json::serialize(AdZones()), json::serialize(list));

  // Serializing a JSON number gives its bare digits, so the same text serves the form field and
  // the PID.
  const std::string siteId = json::serialize(site.at("siteid"));
  const json::value created = Create(siteId, "直播间");
  ASSERT_EQ(created.at("ok"), true) << json::serialize(created);
  EXPECT_EQ(json::serialize(created.at("data").at("siteId")), siteId);
  const json::array sub = AdZones().at("data").at("otherAdzones").at(0).at("sub").as_array();
  // Creating one zone makes three, and the new one comes last with the id and name the create
  // answer gave.
  ASSERT_EQ(sub.size(), 3u);
  EXPECT_EQ(sub[2].at("id"), created.at("data").at("adzoneId"));
  EXPECT_EQ(sub[2].at("name"), "直播间");

  // Refused: another site, no name, a name too long.
  for (const auto& [site, name] : {std::pair<std::string, std::string>{"1", "x"},
                                   {siteId, ""},
                                   {siteId, std::string(200, 'x')}}) {
    // Every refused create must answer ok false rather than fail the request.
    const json::value refused = Create(site, name);
    EXPECT_EQ(refused.at("ok"), false) << site << " " << name;
  }
}

TEST_F(PromotionServicesTest, ConversionsCarryThePidAndTheCouponOfItsItem) {
  const json::value list = AdZones();
  const json::object& site = list.at("data").at("otherList").at(0).as_object();
  const std::string member = json::serialize(site.at("memberid"));
  const std::string siteId = json::serialize(site.at("siteid"));
  const std::string zone =
      json::serialize(list.at("data").at("otherAdzones").at(0).at("sub").at(1).at("id"));
  // The PID uses the second ad zone, so links are checked for a zone other than the first.
  const std::string pid = "mm_" + member + "_" + siteId + "_" + zone;

  int withCoupon = 0, withoutCoupon = 0, notPromotable = 0;
  for (const json::value& item : Items()) {
    const std::string id = json::serialize(item.at("auctionId"));
    const json::value answer = Convert(id, siteId, zone, session_.cookies);
    ASSERT_EQ(answer.at("ok"), true);
    const json::object& data = answer.at("data").as_object();
    // Items that cannot be promoted still get ok true, but their data has no clickUrl.
    if (!IsPromotable(std::stoull(id))) {
      EXPECT_FALSE(data.contains("clickUrl")) << id;
      ++notPromotable;
      continue;
    }
    // In the click link the PID follows "&pid=", while in the coupon link it is followed by "&",
    // so both checks match the whole id and not a prefix of a longer one.
    EXPECT_NE(std::string(data.at("clickUrl").as_string()).find("&pid=" + pid), std::string::npos);
    EXPECT_TRUE(data.at("shortLinkUrl").is_string());
    EXPECT_TRUE(data.at("taoToken").as_string().starts_with("￥"));
    // A positive couponAmount in the search marks an item with a coupon; both coupon fields must
    // appear exactly then.
    const bool coupon = item.at("couponAmount").as_int64() > 0;
    EXPECT_EQ(data.contains("couponLink"), coupon) << id;
    EXPECT_EQ(data.contains("couponLinkTaoToken"), coupon) << id;
    if (coupon) {
      EXPECT_NE(std::string(data.at("couponLink").as_string()).find("pid=" + pid + "&"),
                std::string::npos);
    }
    ++(coupon ? withCoupon : withoutCoupon);
    // The same item for the same ad zone: the same links.
    EXPECT_EQ(json::serialize(Convert(id, siteId, zone, session_.cookies)),
              json::serialize(answer));
  }
  EXPECT_GT(withCoupon, 0);
  EXPECT_GT(withoutCoupon, 0);
  // Both kinds must occur on the first page, and at most 8 of its items may be unpromotable.
  EXPECT_LE(notPromotable, 8);

  // Someone else's ad zone, or none: refused.
  EXPECT_EQ(Convert("123", siteId, "999", session_.cookies).at("ok"), false);
  // Site "1" is not the publisher's site, so the right zone under it is refused as well.
  EXPECT_EQ(Convert("123", "1", zone, session_.cookies).at("ok"), false);
  // Signed out: the search's "nologin".
  const json::value signedOut = Convert("123", siteId, zone, "");
  // A missing cookie gives the same "nologin" message as a search without a session.
  EXPECT_EQ(signedOut.at("info").at("message"), "nologin");
}

TEST_F(PromotionServicesTest, TheCouponSwitchLeavesOnlyItemsWithACoupon) {
  const json::array all = Items();
  // Runs once without a user_type parameter and once with user_type=1.
  for (const char* userType : {"", "1"}) {
    Filters filters;
    filters.userType = userType;
    const std::string path =
        SearchPath("abc", 1, session_.token, filters) + "&shopTag=dpyhq&dpyhq=1";
    const json::value answer = json::parse(Get(path, "pub", session_.cookies)->body);
    const json::array& items = answer.at("data").at("pageList").as_array();
    ASSERT_FALSE(items.empty());
    for (const json::value& item : items) EXPECT_GT(item.at("couponAmount").as_int64(), 0);
  }
  // A realistic share of items has one.
  int coupons = 0;
  for (const json::value& item : all) coupons += item.at("couponAmount").as_int64() > 0;
  // For a page of 40 this needs between 9 and 39 items with a coupon.
  EXPECT_GT(coupons, static_cast<int>(all.size()) / 5);
  EXPECT_LT(coupons, static_cast<int>(all.size()));
}

class PromotionCheckTest : public SandboxTest {
 public:
  // With checkEvery at 3, the third request of the session is expected to get the check's answer.
  PromotionCheckTest() : SandboxTest(SandboxOptions{.faults = Faults{.checkEvery = 3}}) {}
};

// The services count towards the session's check as searches do.
TEST_F(PromotionCheckTest, TheServicesMeetTheSessionsCheck) {
  std::string last;
  for (int i = 0; i < 3; ++i) {
    // The three ad-zone requests alone count towards the check, and only the last answer is kept
    // and must hold rgv587_flag.
    last = Get("/common/adzone/newSelfAdzone2.json?tag=29&_tb_token_=" + session_.token, "pub",
               session_.cookies)
               ->body;
  }
  EXPECT_NE(last.find("rgv587_flag"), std::string::npos) << last;
}

}  // namespace
}  // namespace corvane::sim::testing
