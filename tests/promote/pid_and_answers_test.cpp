// The PID's text both ways, and what the ad-zone and conversion answers give: a real
// conversion answer (values cut), one without any link, and the ad-zone list.
#include <gtest/gtest.h>

#include "promote/ad_zones.h"
#include "promote/conversion.h"
#include "promote/pid.h"
#include "text/charset.h"

namespace corvane::promote {
namespace {

using text::T;

// The rows fix ParsePid's rules: lowercase "mm_" and then exactly three non-empty runs of digits
// joined by underscores, with no sign, space or fourth part. A first id of nineteen digits is
// still read, while one of twenty gives nullopt, so the length limit sits between those two rows.
TEST(Pid, ReadsOnlyMmAndThreeIds) {
  const struct {
    const char* text;
    // nullopt here means the text must be refused.
    std::optional<Pid> pid;
  } cases[] = {
      {"mm_12_34_56", Pid{"12", "34", "56"}},
      {"mm_1234567890123456789_1_2", Pid{"1234567890123456789", "1", "2"}},
      {"mm_12345678901234567890_1_2", std::nullopt},  // 20 digits
      {"mm_12_34", std::nullopt},
      {"mm_12_34_56_78", std::nullopt},
      {"mm_12_34_", std::nullopt},
      {"mm__34_56", std::nullopt},
      {"mm_12_3a_56", std::nullopt},
      {"MM_12_34_56", std::nullopt},
      {" mm_12_34_56", std::nullopt},
      {"mm_12_34_56 ", std::nullopt},
      {"mm_-1_34_56", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParsePid(c.text), c.pid) << c.text;
    // Each text that is read must come back unchanged from PidText, so reading and writing a PID
    // agree on every accepted row.
    if (c.pid) {
      EXPECT_EQ(PidText(*c.pid), c.text);
    }
  }
}

// The UTF-8 literals of this file are turned into CP936 before parsing, so the readers get their
// text in that encoding.
json::JsonDocument Parse(const std::string& utf8) {
  json::JsonDocument document;
  document.Parse(text::Utf8ToCp936(utf8));
  return document;
}

// The short link wins over clickUrl, even when clickUrl is present. An empty shortLinkUrl counts
// as missing. A taoToken without any link gives nullopt. qrCodeUrl and couponShortLinkUrl are not
// taken. Each control character becomes a space.
TEST(ReadPromotionLinks, TheShortLinkElseTheLongOneAndTheCoupon) {
  // Closes the answer after its "data" value, so each case gives only that value.
  const std::string envelope = R"(,"info":{"message":null,"ok":true},"ok":true,"invalidKey":null})";
  const struct {
    const char* name;
    std::string data;
    std::optional<PromotionLinks> links;
  } cases[] = {
      {"a real answer",
       R"({"taoToken":"￥xvBe0ibOr0D￥","couponShortLinkUrl":"https://s.click.taobao.com/9Mn7NXw",)"
       R"("qrCodeUrl":"//gqrcode.alicdn.com/img?x","clickUrl":"https://s.click.taobao.com/t?e=x",)"
       R"("couponLinkTaoToken":"￥ezJF0ibOpJm￥","couponLink":"https://uland.taobao.com/coupon/)"
       R"(edetail?e=x&pid=mm_1_2_3&af=1","type":"auction","shortLinkUrl":)"
       R"("https://s.click.taobao.com/aMp7NXw"})",
       PromotionLinks{"https://s.click.taobao.com/aMp7NXw", T("￥xvBe0ibOr0D￥"),
                      "https://uland.taobao.com/coupon/edetail?e=x&pid=mm_1_2_3&af=1",
                      T("￥ezJF0ibOpJm￥")}},
      {"no short link, no coupon", R"({"clickUrl":"https://s/t?e=1","taoToken":"￥a￥"})",
       PromotionLinks{"https://s/t?e=1", T("￥a￥"), "", ""}},
      {"an empty short link", R"({"shortLinkUrl":"","clickUrl":"https://s/t"})",
       PromotionLinks{"https://s/t", "", "", ""}},
      {"no link at all", R"({"type":"auction","taoToken":"￥a￥"})", std::nullopt},
      {"no data", "null", std::nullopt},
      {"control characters", R"({"shortLinkUrl":"https://s/\u0007x\u001b"})",
       PromotionLinks{"https://s/ x ", "", "", ""}},
  };
  for (const auto& c : cases) {
    // For example, "null" gives {"data":null,"info":...}, and that has no link.
    EXPECT_EQ(ReadPromotionLinks(Parse(R"({"data":)" + c.data + envelope)), c.links) << c.name;
  }
}

// An entry without an id, or with an id that is not digits (it would go into the links and the
// conversion's query as it is), is left out.
TEST(ReadPromotionSites, EachSiteWithItsAdZones) {
  // Only siteid 222 survives in otherList: one entry has no siteid, and the other's is
  // "9&adzoneid=1". Its ad zones come from the otherAdzones group whose id matches it, so group
  // 999 is skipped. In its sub list, the entries with no id or a non-digit id drop out, which
  // leaves 333 and 444.
  const json::JsonDocument answer = Parse(
      R"({"data":{"otherList":[{"memberid":111,"siteid":222,"name":"我的网站","gcid":8},)"
      R"({"memberid":111,"name":"no id"},{"memberid":111,"siteid":"9&adzoneid=1","name":"x"}],)"
      R"("otherAdzones":[{"id":999,"name":"其他","sub":[{"id":1,"name":"x"}]},)"
      R"({"id":222,"name":"我的网站","sub":[{"id":333,"name":"推广位一"},{"id":444,"name":"b"},)"
      R"({"name":"no id"},{"id":"5&scenes=2","name":"not digits"}]}]},"ok":true})");
  const std::vector<PromotionSite> sites = ReadPromotionSites(answer);
  ASSERT_EQ(sites.size(), 1u);
  EXPECT_EQ(sites[0].memberId, "111");
  EXPECT_EQ(sites[0].siteId, "222");
  EXPECT_EQ(sites[0].name, T("我的网站"));
  // The numeric gcid 8 is read as the text "8", as the ids are.
  EXPECT_EQ(sites[0].gcid, "8");
  ASSERT_EQ(sites[0].adZones.size(), 2u);
  EXPECT_EQ(sites[0].adZones[0].name, T("推广位一"));
  // PidOf joins the site's member and site ids with the ad zone's id.
  EXPECT_EQ(PidText(sites[0].PidOf(sites[0].adZones[1])), "mm_111_222_444");
}

}  // namespace
}  // namespace corvane::promote
