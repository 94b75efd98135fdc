// "只保留有券商品": the rows whose coupon amount is a number above zero stay, whole and
// renumbered; the column mirrors follow the new list.
#include "filters/coupon_filter.h"

#include <gtest/gtest.h>

#include "engine/result_rows.h"
#include "text/charset.h"

namespace corvane::filters {
namespace {

using text::T;

// A full-width digit counts as a number, while zero, empty, negative and non-numeric amounts drop
// the row, leaving three rows kept from eight.
TEST(CouponFilter, KeepsTheRowsWithACouponWholeAndRenumbered) {
  const struct {
    const char* amount;
    bool kept;
  } cases[] = {
      {"10", true},  {"0.5", true},   {"\xA3\xB5", true},  // full-width 5
      {"0", false},  {"0.00", false}, {"", false},         // no coupon, or not said
      {"-3", false}, {"abc", false},
  };
  state::SharedState state;
  state::MainForm form;
  std::vector<ui::ReportList::Row> rows;
  std::vector<std::string> keptLinks;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    ui::ReportList::Row row(state::kResultListColumnCount);
    row[state::kColumnSequence] = std::to_string(i + 1);
    row[state::kColumnTitle] = "t" + std::to_string(i);
    row[state::kColumnLink] = "http://i/" + std::to_string(i);
    row[state::kColumnCouponAmount] = cases[i].amount;
    rows.push_back(row);
    if (cases[i].kept) keptLinks.push_back(row[state::kColumnLink]);
  }
  {
    // The rows and the column mirrors are set in one locked step, so both start out equal before
    // the filter runs.
    std::lock_guard lock(state.resultsMutex);
    form.超级列表框_采集宝贝.ReplaceAllRows(std::move(rows));
    engine::SnapshotResultColumns(state.resultColumns, form.超级列表框_采集宝贝);
  }

  KeepRowsWithCoupon(state, form);

  const ui::ReportList& list = form.超级列表框_采集宝贝;
  EXPECT_EQ(list.ColumnTexts(state::kColumnLink), keptLinks);
  // The kept rows t0, t1 and t2 get new sequence numbers 1 to 3, and every other cell stays
  // unchanged.
  EXPECT_EQ(list.ColumnTexts(state::kColumnSequence), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(list.ColumnTexts(state::kColumnTitle), (std::vector<std::string>{"t0", "t1", "t2"}));
  // Mirror m must equal the list column kMirroredColumns[m] after the filter.
  for (int m = 0; m < state::kResultColumnCount; ++m) {
    EXPECT_EQ(state.resultColumns[m].Texts(), list.ColumnTexts(state::kMirroredColumns[m])) << m;
  }
  EXPECT_EQ(form.状态条1.PartText(state::kStatusTask), T("有券过滤完成！"));
  EXPECT_EQ(form.状态条1.PartText(state::kStatusCount), T("过滤后还有：3件宝贝！"));
}

}  // namespace
}  // namespace corvane::filters
