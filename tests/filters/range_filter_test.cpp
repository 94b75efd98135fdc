// The commission and paid-commission range filters over the rows a run left, and while a run
// is still appending.
#include "filters/range_filter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "engine/collection_run.h"
#include "engine/result_rows.h"
#include "support/answer_builder.h"
#include "support/scripted_transport.h"
#include "support/temp_dir.h"
#include "text/charset.h"
#include "text/cp936.h"

namespace corvane::filters {
namespace {

using text::T;

// Column 3 and column 5 of each row; every other cell names its row, so a row moved whole
// shows. The titles are "t<row>".
struct Money {
  std::string paid;        // "30天支出佣金"
  std::string commission;  // "佣金"
};

class RangeFilterTest : public ::testing::Test {
 protected:
  // Full-width "14.8" and "２" as the platform might write them.
  const std::vector<Money> table = {
      {"1226525.85", "14.8"},                            // t0
      {"0", "0"},                                        // t1
      {"45.6", "3.08"},                                  // t2
      {"", ""},                                          // t3: no numbers at all
      {"abc", "1,5"},                                    // t4: not numbers
      {"\xA3\xB2", "\xA3\xB1\xA3\xB4\xA3\xAE\xA3\xB8"},  // t5: full-width 2 and 14.8
      {"10", "-1"},                                      // t6
  };

  // The text of a cell that is neither a title nor a number: "r<row>c<column>".
  static std::string Filler(std::size_t row, int column) {
    std::string text = "r";
    text += std::to_string(row);
    text += 'c';
    text += std::to_string(column);
    return text;
  }

  void Fill() {
    std::vector<ui::ReportList::Row> rows;
    for (std::size_t i = 0; i < table.size(); ++i) {
      rows.push_back({std::to_string(i + 1), std::string(1, 't').append(std::to_string(i)),
                      Filler(i, 2), table[i].paid, Filler(i, 4), table[i].commission, Filler(i, 6),
                      Filler(i, 7)});
    }
    std::lock_guard lock(state.resultsMutex);
    form.超级列表框_采集宝贝.ReplaceAllRows(std::move(rows));
    engine::SnapshotResultColumns(state.resultColumns, form.超级列表框_采集宝贝);
  }

  // The titles left, after checking that every kept row is whole, renumbered and mirrored.
  std::vector<std::string> KeptTitles() {
    std::vector<std::string> titles;
    const auto rows = form.超级列表框_采集宝贝.Rows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
      EXPECT_EQ(rows[r][0], std::to_string(r + 1));
      const std::size_t origin = std::stoul(rows[r][1].substr(1));
      EXPECT_EQ(rows[r][2], Filler(origin, 2));
      EXPECT_EQ(rows[r][3], table[origin].paid);
      EXPECT_EQ(rows[r][5], table[origin].commission);
      EXPECT_EQ(rows[r][7], Filler(origin, 7));
      for (int c = 1; c <= 7; ++c) EXPECT_EQ(state.resultColumns[c - 1].at(r), rows[r][c]);
      titles.push_back(rows[r][1]);
    }
    EXPECT_EQ(state.resultColumns[0].size(), rows.size());
    return titles;
  }

  state::SharedState state{{}, nullptr};
  state::MainForm form;
};

using Titles = std::vector<std::string>;
const Titles kAll = {"t0", "t1", "t2", "t3", "t4", "t5", "t6"};

struct RangeCase {
  bool paid;  // 支出过滤, otherwise 佣金过滤
  std::string low, high;
  Titles kept;
};

TEST_F(RangeFilterTest, KeepsTheRowsWithinInclusiveBounds) {
  const RangeCase cases[] = {
      // Both boxes empty (or blank): every row stays, numbers or not.
      {false, "", "", kAll},
      {true, " ", "\xA1\xA1", kAll},
      // Inclusive bounds; full-width digits read as ASCII ones.
      {false, "3.08", "14.8", {"t0", "t2", "t5"}},
      {false, "3.09", "14.79", {}},
      {false, "", "3.08", {"t1", "t2", "t6"}},
      {false, "0", "", {"t0", "t1", "t2", "t5"}},
      {false, "-1", "-1", {"t6"}},
      {false, "\xA3\xB3", "\xA3\xB1\xA3\xB5", {"t0", "t2", "t5"}},  // full-width 3 and 15
      {false, " 14.80 ", "", {"t0", "t5"}},
      // A low bound above the high one keeps nothing.
      {false, "10", "1", {}},
      // The paid commission is read from its own column and its own boxes.
      {true, "2", "45.6", {"t2", "t5", "t6"}},
      {true, "1000000", "", {"t0"}},
      {true, "", "0", {"t1"}},
  };
  for (const auto& c : cases) {
    Fill();
    (c.paid ? form.编辑框_佣金过滤3 : form.编辑框_佣金过滤1).SetText(c.low);
    (c.paid ? form.编辑框_佣金过滤4 : form.编辑框_佣金过滤2).SetText(c.high);
    // The other filter's boxes hold numbers that would remove rows if they were read.
    (c.paid ? form.编辑框_佣金过滤1 : form.编辑框_佣金过滤3).SetText("99999999");
    (c.paid ? FilterByPaidCommission : FilterByCommission)(state, form);
    const std::string name = c.paid ? "支出过滤" : "佣金过滤";
    EXPECT_EQ(KeptTitles(), c.kept) << name << " [" << c.low << ", " << c.high << "]";
    EXPECT_EQ(form.状态条1.PartText(0), T(name + "完成！"));
    EXPECT_EQ(form.状态条1.PartText(1),
              T("过滤后还有：") + std::to_string(c.kept.size()) + T("件宝贝！"));
    form.编辑框_佣金过滤1.SetText("");
    form.编辑框_佣金过滤2.SetText("");
    form.编辑框_佣金过滤3.SetText("");
    form.编辑框_佣金过滤4.SetText("");
  }
}

TEST_F(RangeFilterTest, ABoundThatIsNoNumberChangesNothing) {
  const struct {
    bool paid;
    std::string low, high;
  } cases[] = {
      {false, "abc", ""},
      {false, "1", "2x"},
      {false, "1.2.3", ""},
      {true, "", "1e3"},
      {true, "1,000", "2"},
      {true,
       "\xA3\xA4"
       "5",
       ""},
  };
  for (const auto& c : cases) {
    Fill();
    form.状态条1.SetStatusText(1, "before");
    (c.paid ? form.编辑框_佣金过滤3 : form.编辑框_佣金过滤1).SetText(c.low);
    (c.paid ? form.编辑框_佣金过滤4 : form.编辑框_佣金过滤2).SetText(c.high);
    const auto extent = form.超级列表框_采集宝贝.Extent();
    (c.paid ? FilterByPaidCommission : FilterByCommission)(state, form);
    EXPECT_EQ(form.超级列表框_采集宝贝.Extent(), extent) << c.low << " " << c.high;
    EXPECT_EQ(KeptTitles(), kAll);
    EXPECT_EQ(form.状态条1.PartText(0), T("请输入正确的数字！"));
    EXPECT_EQ(form.状态条1.PartText(1), "before");
    form.编辑框_佣金过滤1.SetText("");
    form.编辑框_佣金过滤2.SetText("");
    form.编辑框_佣金过滤3.SetText("");
    form.编辑框_佣金过滤4.SetText("");
  }
}

// Only a column of numbers is filtered by range: the titles, the links, the row numbers (which
// are no mirror) and a column out of range leave the list as it is, whatever the bounds.
TEST_F(RangeFilterTest, AColumnWithoutNumbersIsNotFiltered) {
  for (const int column : {state::kColumnTitle, state::kColumnLink, state::kColumnSequence, -1,
                           state::kResultListColumnCount}) {
    Fill();
    const auto extent = form.超级列表框_采集宝贝.Extent();
    ApplyRangeFilter(state, form, column, ValueRange{0.0, 1.0});
    EXPECT_EQ(form.超级列表框_采集宝贝.Extent(), extent) << column;
    EXPECT_EQ(KeptTitles(), kAll) << column;
  }
}

TEST_F(RangeFilterTest, FiltersCombineAndRepeatWithoutChange) {
  Fill();
  form.编辑框_佣金过滤1.SetText("3");
  FilterByCommission(state, form);
  EXPECT_EQ(KeptTitles(), (Titles{"t0", "t2", "t5"}));
  FilterByCommission(state, form);
  EXPECT_EQ(KeptTitles(), (Titles{"t0", "t2", "t5"}));
  form.编辑框_佣金过滤4.SetText("45.6");
  FilterByPaidCommission(state, form);
  EXPECT_EQ(KeptTitles(), (Titles{"t2", "t5"}));
}

// A range filter while a run appends pages: pages and filters never interleave, no row is
// lost or doubled, and the list and its mirrors agree at the end.
TEST(RangeFilterDuringARun, PagesAndFiltersNeverInterleave) {
  testing::TempDir dir;
  state::Configuration configuration;
  configuration.programDirectory = dir.Path();
  std::atomic<int> page{0};
  auto transport = std::make_shared<testing::ScriptedTransport>([&](const auto&) {
    // Every page: 20 items, commissions 0.5 to 10, the odd ones above the bound of 5.
    std::vector<testing::AnswerItem> items;
    const int first = page++ * 20;
    for (int i = first; i < first + 20; ++i) {
      testing::AnswerItem item;
      item.title = std::string("item ").append(std::to_string(i));
      item.tkCommFee = i % 2 ? "7.25" : std::to_string(1 + i % 5) + ".5";
      items.push_back(item);
    }
    return testing::ScriptedAnswer{testing::AnswerJson(items, "30"), ""};
  });
  state::MainForm form;
  state::SharedState state(configuration, transport);
  form.编辑框_过滤关键词.SetText("");
  form.编辑框_页数.SetText("30");
  form.编辑框_关键词.SetText("a\r\nb");
  form.编辑框_佣金过滤2.SetText("5.5");
  engine::StartCollection(state, form);
  int filters = 0;
  while (state.LastRunReport().finished == false && filters < 2000) {
    FilterByCommission(state, form);
    ++filters;
  }
  engine::JoinCollection(state);
  FilterByCommission(state, form);
  const auto rows = form.超级列表框_采集宝贝.Rows();
  ASSERT_EQ(rows.size(), 60u * 10);  // 60 pages, 10 kept rows each, none twice
  std::set<std::string> titles;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r][0], std::to_string(r + 1));
    const std::optional<double> commission = text::ToDecimal(rows[r][kColumnCommission]);
    ASSERT_TRUE(commission.has_value()) << rows[r][kColumnCommission];
    EXPECT_LE(*commission, 5.5);
    titles.insert(rows[r][1]);
    EXPECT_EQ(state.resultColumns[0][r], rows[r][1]);
    EXPECT_EQ(state.resultColumns[kColumnCommission - 1][r], rows[r][kColumnCommission]);
  }
  EXPECT_EQ(titles.size(), rows.size());
}

}  // namespace
}  // namespace corvane::filters
