// The result list's columns, in list order: for each its heading, width, alignment, the
// answer fields its cells are made from and how, whether it holds a number, its CSV heading and
// whether it is shown by default. The form's list, the row builder, the column mirrors, the
// range filters, the exports and the Qt view all read this one table, so a new column is one
// entry here (plus a new CellRule, should none of the rules make its text).
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "state/text_column.h"
#include "ui/report_list.h"

namespace corvane::state {

// How a cell's text is made from one item of a search answer.
enum class CellRule {
  // The row's 1-based position in the list when it was added; read from no field.
  kRowNumber,
  // The text of fields[0] as the answer gives it: a string unchanged, a number as its decimal
  // text, an absent or null field empty. Nothing is reformatted.
  kFieldText,
  // kFieldText with the search's highlight markup ("<span class=H>", "</span>") removed.
  kTitle,
  // The marketplace named by fields[0] (the answer's userType): 1 is 天猫, any other value
  // 淘宝; an item that does not say is left empty rather than guessed.
  kMarketplace,
  // Filled in after collection (the promotion links); no search answer field makes it.
  kLater,
};

struct ResultColumn {
  std::string_view key{};          // the column's name in code and in later options (ASCII)
  std::string_view headingUtf8{};  // the list's heading
  int width = 0;                   // pixels
  ui::ColumnAlignment alignment = ui::ColumnAlignment::kLeft;
  // The item fields the cells are made from; a rule that combines two fields reads both.
  std::array<std::string_view, 2> fields{};
  CellRule rule = CellRule::kFieldText;
  bool holdsNumber = false;           // decimal texts: what range filters and sorting compare
  std::string_view csvHeadingUtf8{};  // the table export's heading; empty: the list's heading
  // Shown in the list and written by the default exports (CSV); the others are collected and
  // kept like every column, but only shown or written when asked for.
  bool shownByDefault = true;
};

using ResultColumnTable = std::span<const ResultColumn>;

// Every column of the list, in list order. The eight shown by default come first and stay as
// they are (their bytes are what the exports and the collector have always written); new ones
// follow them.
inline constexpr ResultColumn kResultListColumns[] = {
    {.key = "sequence",
     .headingUtf8 = "序号",
     .width = 50,
     .rule = CellRule::kRowNumber,
     .holdsNumber = true},
    {.key = "title",
     .headingUtf8 = "商品标题",
     .width = 250,
     .fields = {"title"},
     .rule = CellRule::kTitle},
    {.key = "promotionCount30Day",
     .headingUtf8 = "30天推广量",
     .width = 100,
     .fields = {"totalNum"},
     .holdsNumber = true},
    {.key = "paidCommission30Day",
     .headingUtf8 = "30天支出佣金",
     .width = 100,
     .fields = {"totalFee"},
     .holdsNumber = true},
    {.key = "unitPrice",
     .headingUtf8 = "单价",
     .width = 60,
     .fields = {"zkPrice"},
     .holdsNumber = true},
    {.key = "commission",
     .headingUtf8 = "佣金",
     .width = 70,
     .fields = {"tkCommFee"},
     .holdsNumber = true},
    {.key = "commissionRate",
     .headingUtf8 = "佣金比率",
     .width = 90,
     .fields = {"tkRate"},
     .holdsNumber = true},
    {.key = "link", .headingUtf8 = "链接", .width = 220, .fields = {"auctionUrl"}},
    // Kept from every answer, shown or written only when asked for.
    {.key = "itemId",
     .headingUtf8 = "商品ID",
     .width = 110,
     .fields = {"auctionId"},
     .shownByDefault = false},
    {.key = "shop",
     .headingUtf8 = "店铺",
     .width = 140,
     .fields = {"shopTitle"},
     .shownByDefault = false},
    {.key = "marketplace",
     .headingUtf8 = "平台",
     .width = 50,
     .fields = {"userType"},
     .rule = CellRule::kMarketplace,
     .shownByDefault = false},
    {.key = "couponAmount",
     .headingUtf8 = "券额",
     .width = 60,
     .fields = {"couponAmount"},
     .holdsNumber = true,
     .shownByDefault = false},
    {.key = "couponInfo",
     .headingUtf8 = "优惠券",
     .width = 120,
     .fields = {"couponInfo"},
     .shownByDefault = false},
    {.key = "couponLeftCount",
     .headingUtf8 = "券剩余",
     .width = 70,
     .fields = {"couponLeftCount"},
     .holdsNumber = true,
     .shownByDefault = false},
    {.key = "couponEndTime",
     .headingUtf8 = "券结束",
     .width = 100,
     .fields = {"couponEffectiveEndTime"},
     .shownByDefault = false},
    // Made by converting a row with the publisher's ad zone, after collection.
    {.key = "promotionLink",
     .headingUtf8 = "推广链接",
     .width = 220,
     .rule = CellRule::kLater,
     .shownByDefault = false},
    {.key = "taoToken",
     .headingUtf8 = "淘口令",
     .width = 130,
     .rule = CellRule::kLater,
     .shownByDefault = false},
    {.key = "couponLink",
     .headingUtf8 = "券链接",
     .width = 220,
     .rule = CellRule::kLater,
     .shownByDefault = false},
    {.key = "couponTaoToken",
     .headingUtf8 = "券口令",
     .width = 130,
     .rule = CellRule::kLater,
     .shownByDefault = false},
};

inline constexpr int kResultListColumnCount = static_cast<int>(std::size(kResultListColumns));

// The position of the column named `key`; a name the table lacks does not compile.
consteval int ResultColumnIndex(std::string_view key) {
  for (int c = 0; c < kResultListColumnCount; ++c) {
    if (kResultListColumns[c].key == key) return c;
  }
  throw "no result list column has this key";
}

// The columns that code reads by their meaning.
inline constexpr int kColumnSequence = ResultColumnIndex("sequence");
inline constexpr int kColumnTitle = ResultColumnIndex("title");
inline constexpr int kColumnPaidCommission = ResultColumnIndex("paidCommission30Day");
inline constexpr int kColumnCommission = ResultColumnIndex("commission");
inline constexpr int kColumnLink = ResultColumnIndex("link");
inline constexpr int kColumnUnitPrice = ResultColumnIndex("unitPrice");
inline constexpr int kColumnItemId = ResultColumnIndex("itemId");
inline constexpr int kColumnCouponAmount = ResultColumnIndex("couponAmount");
inline constexpr int kColumnPromotionLink = ResultColumnIndex("promotionLink");
inline constexpr int kColumnTaoToken = ResultColumnIndex("taoToken");
inline constexpr int kColumnCouponLink = ResultColumnIndex("couponLink");
inline constexpr int kColumnCouponTaoToken = ResultColumnIndex("couponTaoToken");

// The eight columns shown by default come first; the exports' default bytes depend on it.
inline constexpr int kSpecifiedColumnCount = 8;
static_assert(kColumnLink == kSpecifiedColumnCount - 1);

// The position of the column named `key` at run time (an option's column list); -1 if none.
int FindResultColumn(std::string_view key);

// The list's item caption is column 0, and that is where a row's number stands.
static_assert(kColumnSequence == 0 && kResultListColumns[0].rule == CellRule::kRowNumber);

// The column mirrors: one packed array per column whose texts come from the answer (every
// column but the row number, which is a row's position), in list order. A filter rebuilds the
// list from them. Packed (see TextColumn), they cost little beyond their bytes.
inline constexpr int kResultColumnCount = [] {
  int count = 0;
  for (const ResultColumn& column : kResultListColumns) {
    if (column.rule != CellRule::kRowNumber) ++count;
  }
  return count;
}();
using ResultColumns = std::array<TextColumn, kResultColumnCount>;

// The list column that each mirror copies.
inline constexpr std::array<int, kResultColumnCount> kMirroredColumns = [] {
  std::array<int, kResultColumnCount> columns{};
  int mirror = 0;
  for (int c = 0; c < kResultListColumnCount; ++c) {
    if (kResultListColumns[c].rule != CellRule::kRowNumber) columns[mirror++] = c;
  }
  return columns;
}();

// The mirror of list column `column`; -1 for the row number and for a column out of range.
constexpr int MirrorOf(int column) {
  for (int m = 0; m < kResultColumnCount; ++m) {
    if (kMirroredColumns[m] == column) return m;
  }
  return -1;
}

// A column's headings as CP936 text.
std::string HeadingText(const ResultColumn& column);
std::string CsvHeadingText(const ResultColumn& column);

// The list view's columns: every column of `table`, with its heading, width and alignment.
std::vector<ui::ReportColumn> ReportColumns(ResultColumnTable table = kResultListColumns);

// The positions of the columns shown by default, in list order.
std::vector<int> DefaultColumns(ResultColumnTable table = kResultListColumns);

}  // namespace corvane::state
