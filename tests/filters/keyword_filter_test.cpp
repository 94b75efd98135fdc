// The keyword filter over the rows a run left, and while a run is still appending.
#include "filters/keyword_filter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "engine/collection_run.h"
#include "engine/result_rows.h"
#include "support/answer_builder.h"
#include "support/scripted_transport.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "text/charset.h"

namespace corvane::filters {
namespace {

using text::T;

// A list whose titles are given; every other cell names its row, so a row moved whole shows.
class KeywordFilterTest : public ::testing::Test {
 protected:
  void Fill(const std::vector<std::string>& titles) {
    std::vector<ui::ReportList::Row> rows;
    for (std::size_t i = 0; i < titles.size(); ++i) {
      ui::ReportList::Row row = {std::to_string(i + 1), titles[i]};
      for (int c = 2; c <= 7; ++c) row.push_back("r" + std::to_string(i) + "c" + std::to_string(c));
      rows.push_back(std::move(row));
    }
    std::lock_guard lock(state.resultsMutex);
    form.超级列表框_采集宝贝.ReplaceAllRows(std::move(rows));
    engine::SnapshotResultColumns(state.resultColumns, form.超级列表框_采集宝贝);
  }

  // The titles left, after checking that every kept row is whole, renumbered and mirrored.
  std::vector<std::string> Filter(const std::string& keywords) {
    form.编辑框_过滤关键词.SetText(keywords);
    FilterByKeywords(state, form);
    std::vector<std::string> titles;
    const auto rows = form.超级列表框_采集宝贝.Rows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
      EXPECT_EQ(rows[r][0], std::to_string(r + 1));
      const std::string origin = rows[r][2].substr(0, rows[r][2].find('c'));
      for (int c = 2; c <= 7; ++c) EXPECT_EQ(rows[r][c], origin + "c" + std::to_string(c));
      for (int c = 1; c <= 7; ++c) EXPECT_EQ(state.resultColumns[c - 1].at(r), rows[r][c]);
      titles.push_back(rows[r][1]);
    }
    EXPECT_EQ(state.resultColumns[0].size(), rows.size());
    return titles;
  }

  state::SharedState state{{}, nullptr};
  state::MainForm form;
};

TEST_F(KeywordFilterTest, RemovesMatchingTitlesAndRenumbers) {
  using Titles = std::vector<std::string>;
  const Titles titles = {T("连衣裙夏"), "ABC shirt", "abc shirt", "", T("二手手机"), "x y"};
  const struct {
    std::string keywords;
    Titles kept;
  } cases[] = {
      {"", titles},  // nothing to match
      {T("二手"), {titles[0], titles[1], titles[2], "", titles[5]}},
      {T("二手|连衣裙"), {titles[1], titles[2], "", titles[5]}},
      {"|abc", {""}},  // an empty keyword
      {T("二手||x"), {""}},
      {"ABC|", {titles[0], titles[2], "", titles[4], titles[5]}},  // a trailing bar adds none
      {"ABC", {titles[0], titles[2], "", titles[4], titles[5]}},   // case-sensitive
      {" y", {titles[0], titles[1], titles[2], "", titles[4]}},    // blanks are kept
      {T("二丨连衣裙"), titles},                                   // "丨" is no bar
      {"\xAC\xD2", titles},  // the trail byte of 连 and the lead byte of 衣: no character
  };
  for (const auto& c : cases) {
    Fill(titles);
    EXPECT_EQ(Filter(c.keywords), c.kept) << c.keywords;
    EXPECT_EQ(form.状态条1.PartText(0), T("关键词过滤完成！"));
    EXPECT_EQ(form.状态条1.PartText(1),
              T("过滤后还有：") + std::to_string(c.kept.size()) + T("件宝贝！"));
  }
}

TEST_F(KeywordFilterTest, FilteringTwiceIsFilteringOnceAndSeenTitlesStay) {
  Fill({"a1", "b1", "a2"});
  state.seenItems.Add("a1");
  EXPECT_EQ(Filter("a"), std::vector<std::string>{"b1"});
  EXPECT_EQ(Filter("a"), std::vector<std::string>{"b1"});
  EXPECT_TRUE(state.seenItems.Contains("a1"));
  Fill({});
  EXPECT_TRUE(Filter("a").empty());
  EXPECT_EQ(form.状态条1.PartText(1), T("过滤后还有：0件宝贝！"));
}

// A filter while a run appends pages: the pages and the filter never interleave, no row is
// lost or doubled, and the list and its mirrors agree at the end.
TEST(KeywordFilterDuringARun, PagesAndFiltersNeverInterleave) {
  testing::TempDir dir;
  state::Configuration configuration;
  configuration.programDirectory = dir.Path();
  std::atomic<int> page{0};
  auto transport = std::make_shared<testing::ScriptedTransport>([&](const auto&) {
    // Every page: 20 items, the odd ones marked for the filter.
    std::vector<testing::AnswerItem> items;
    const int first = page++ * 20;
    for (int i = first; i < first + 20; ++i) {
      testing::AnswerItem item;
      item.title = (i % 2 ? "drop " : "keep ") + std::to_string(i);
      items.push_back(item);
    }
    return testing::ScriptedAnswer{testing::AnswerJson(items, "30"), ""};
  });
  state::MainForm form;
  state::SharedState state(configuration, transport);
  form.编辑框_过滤关键词.SetText("");
  form.编辑框_页数.SetText("30");
  form.编辑框_关键词.SetText("a\r\nb");
  engine::StartCollection(state, form);
  form.编辑框_过滤关键词.SetText("drop");
  int filters = 0;
  while (state.LastRunReport().finished == false && filters < 2000) {
    FilterByKeywords(state, form);
    ++filters;
  }
  engine::JoinCollection(state);
  FilterByKeywords(state, form);
  const auto rows = form.超级列表框_采集宝贝.Rows();
  ASSERT_EQ(rows.size(), 60u * 10);  // 60 pages, 10 kept rows each, none twice
  std::set<std::string> titles;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r][0], std::to_string(r + 1));
    EXPECT_EQ(rows[r][1].rfind("keep ", 0), 0u);
    titles.insert(rows[r][1]);
    EXPECT_EQ(state.resultColumns[0][r], rows[r][1]);
  }
  EXPECT_EQ(titles.size(), rows.size());
}

}  // namespace
}  // namespace corvane::filters
