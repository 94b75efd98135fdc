// Texts to post from a template: every named field, fields that are no column, lines of empty
// fields left out, CP936 cells (the euro sign included) and template text CP936 cannot hold.
#include "export/promotion_text.h"

#include <gtest/gtest.h>

#include "state/result_columns.h"
#include "text/charset.h"

namespace corvane::exports {
namespace {

using text::T;

// A converted row with a coupon, and one without a coupon.
ui::ReportList::Row Converted(bool coupon) {
  ui::ReportList::Row row(state::kResultListColumnCount);
  const auto set = [&row](const char* key, const std::string& cp936) {
    row[state::FindResultColumn(key)] = cp936;
  };
  set("sequence", "7");
  set("title", T("夏季连衣裙 €特价"));  // the euro sign is CP936's byte 0x80
  set("promotionCount30Day", "120");
  set("paidCommission30Day", "45.6");
  set("unitPrice", "56");
  set("commission", "3.08");
  set("commissionRate", "5.5");
  set("link", "http://item/1");
  set("itemId", "5200");
  set("shop", T("优米旗舰店"));
  set("marketplace", T("天猫"));
  set("couponAmount", coupon ? "10" : "0");
  set("couponInfo", coupon ? T("满59元减10元") : "");
  set("couponLeftCount", coupon ? "88" : "0");
  set("couponEndTime", coupon ? "2026-12-31" : "");
  set("promotionLink", "https://s.click/abc");
  set("taoToken", T("￥xvBe0ibOr0D￥"));
  set("couponLink", coupon ? "https://uland/c?e=1" : "");
  set("couponTaoToken", coupon ? T("￥ezJF0ibOpJm￥") : "");
  return row;
}

TEST(PromotionText, EveryFieldByItsName) {
  const std::string everyField =
      "{序号}|{标题}|{商品标题}|{30天推广量}|{30天支出佣金}|{单价}|{佣金}|{佣金比率}|{链接}|"
      "{商品ID}|{店铺}|{平台}|{券额}|{优惠券}|{券剩余}|{券结束}|{推广链接}|{淘口令}|{券链接}|"
      "{券口令}";
  EXPECT_EQ(PromotionText(everyField, Converted(true)),
            "7|夏季连衣裙 €特价|夏季连衣裙 €特价|120|45.6|56|3.08|5.5|http://item/1|5200|"
            "优米旗舰店|天猫|10|满59元减10元|88|2026-12-31|https://s.click/abc|￥xvBe0ibOr0D￥|"
            "https://uland/c?e=1|￥ezJF0ibOpJm￥");
}

TEST(PromotionText, TheTemplatesOwnText) {
  const struct {
    const char* name;
    std::string templateUtf8;
    bool coupon;
    std::string text;
  } cases[] = {
      {"text CP936 cannot hold", "🔥{标题}🔥 ✓", true, "🔥夏季连衣裙 €特价🔥 ✓"},
      {"no such field", "{价格}{单价}{}", true, "{价格}56{}"},
      {"braces around a field", "{{单价}} {", true, "{56} {"},
      {"a line of empty fields goes", "a\n券：{券链接}{券口令}\nb", false, "a\nb"},
      {"a line with one text stays", "{单价} {券链接}\n", false, "56 \n"},
      {"a line without fields stays", "\n\n", false, "\n\n"},
      {"empty", "", true, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PromotionText(c.templateUtf8, Converted(c.coupon)), c.text) << c.name;
  }
}

TEST(PromotionText, TheDefaultTemplateForEachConvertedRow) {
  ui::ReportList list("list", state::ReportColumns());
  list.AppendRowWithCells(Converted(true));
  ui::ReportList::Row unconverted = Converted(false);
  unconverted[state::kColumnPromotionLink].clear();
  list.AppendRowWithCells(unconverted);
  list.AppendRowWithCells(Converted(false));

  const std::string withCoupon =
      "夏季连衣裙 "
      "€特价\r\n【在售价】56元\r\n【优惠券】满59元减10元\r\n【淘口令】￥xvBe0ibOr0D￥\r\n"
      "【下单链接】https://s.click/abc\r\n\r\n";
  const std::string withoutCoupon =
      "夏季连衣裙 €特价\r\n【在售价】56元\r\n【淘口令】￥xvBe0ibOr0D￥\r\n"
      "【下单链接】https://s.click/abc\r\n\r\n";
  EXPECT_EQ(PromotionTexts(DefaultPromotionTemplate(), list), withCoupon + withoutCoupon);
  EXPECT_EQ(ConvertedRowCount(list), 2);
  // Chosen rows only, an unconverted one and one out of range among them.
  EXPECT_EQ(PromotionTexts(DefaultPromotionTemplate(), list, {1, 2, 9}), withoutCoupon);
  EXPECT_EQ(ConvertedRowCount(list, {1}), 0);
}

}  // namespace
}  // namespace corvane::exports
