// The table export: the CSV bytes of the result list, and the export through a save dialog.
#include "export/table_export.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "state/result_columns.h"
#include "support/temp_dir.h"
#include "text/charset.h"

namespace corvane::exports {
namespace {

using text::T;

TEST(CsvText, QuotesWhatNeedsIt) {
  const std::string csv = CsvText({T("序号"), "b"}, {{"1", "plain"}, {"2", "a,\"b\"\nc"}});
  EXPECT_EQ(csv, "\xEF\xBB\xBF序号,b\r\n1,plain\r\n2,\"a,\"\"b\"\"\nc\"\r\n");
  EXPECT_EQ(CsvText({"a"}, {}),
            "\xEF\xBB\xBF"
            "a\r\n");
  EXPECT_EQ(CsvText({"a", "b"}, {{"x\r", ""}}),
            "\xEF\xBB\xBF"
            "a,b\r\n\"x\r\",\r\n");
}

// A column not shown by default is kept in the list like any other but left out of the table
// export; a CSV heading of its own replaces the list's heading there.
TEST(TableCsvText, WritesTheColumnsShownByDefaultUnderTheirCsvHeadings) {
  const state::ResultColumn table[] = {
      {.key = "sequence", .headingUtf8 = "序号", .rule = state::CellRule::kRowNumber},
      {.key = "title", .headingUtf8 = "商品标题", .fields = {"title"}, .csvHeadingUtf8 = "标题"},
      {.key = "shop", .headingUtf8 = "店铺", .fields = {"nick"}, .shownByDefault = false},
      {.key = "link", .headingUtf8 = "链接", .fields = {"auctionUrl"}},
  };
  ui::ReportList list("list", state::ReportColumns(table));
  list.AppendRows({{"1", T("连衣裙"), T("小店"), "http://i/1"}, {"2", "b,c", "s", "http://i/2"}});
  EXPECT_EQ(list.Cell(0, 2), T("小店"));
  EXPECT_EQ(TableCsvText(list, table),
            "\xEF\xBB\xBF序号,标题,链接\r\n1,连衣裙,http://i/1\r\n2,\"b,c\",http://i/2\r\n");
}

// Text that a spreadsheet would evaluate is written as text; numbers in a column of numbers
// stay numbers. The window's export and the collector's --csv both write TableCsvText.
TEST(TableCsvText, NeutralisesCellsThatASpreadsheetWouldTakeForFormulas) {
  const state::ResultColumn table[] = {
      {.key = "title", .headingUtf8 = "title", .fields = {"title"}},
      {.key = "rate", .headingUtf8 = "rate", .fields = {"tkRate"}, .holdsNumber = true},
  };
  const struct {
    std::string title, rate;  // CP936 cells
    std::string line;         // the row's CSV line
  } cases[] = {
      {"=HYPERLINK(\"http://x\",\"y\")", "1", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",1"},
      {"+1+cmd|' /C calc'!A0", "2", "\"'+1+cmd|' /C calc'!A0\",2"},
      {"-1.5", "-1.5", "\"'-1.5\",-1.5"},  // a number only where numbers belong
      {"@SUM(A1)", "+5", "\"'@SUM(A1)\",+5"},
      {"\t=1", "1e-7", "\"'\t=1\",1e-7"},
      {"\r=1", ".5", "\"'\r=1\",.5"},
      {"a=b-c", "=1+2", "a=b-c,\"'=1+2\""},  // a formula in a column of numbers
      {T("连衣裙"), "-", T("连衣裙") + ",\"'-\""},
      {"x", "-1.5e", "x,\"'-1.5e\""},
      {"", "", ","},
  };
  for (const auto& c : cases) {
    ui::ReportList list("list", state::ReportColumns(table));
    list.AppendRows({{c.title, c.rate}});
    EXPECT_EQ(TableCsvText(list, table),
              "\xEF\xBB\xBFtitle,rate\r\n" + text::Cp936ToUtf8(c.line) + "\r\n")
        << c.title << " | " << c.rate;
  }
}

class TableExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    configuration.programDirectory = dir.Path();
    form.超级列表框_采集宝贝.ReplaceAllRows(
        {{"1", T("连衣裙, 夏"), "5", "45.6", "56", "3.08", "5.5", "http://i/1"},
         {"2", T("T恤 \"新款\""), "7", "0", "9.9", "0.5", "20", "http://i/2"}});
  }

  const std::string expected =
      "\xEF\xBB\xBF序号,商品标题,30天推广量,30天支出佣金,单价,佣金,佣金比率,链接\r\n"
      "1,\"连衣裙, 夏\",5,45.6,56,3.08,5.5,http://i/1\r\n"
      "2,\"T恤 \"\"新款\"\"\",7,0,9.9,0.5,20,http://i/2\r\n";
  testing::TempDir dir;
  state::Configuration configuration;
  state::MainForm form;
  TableExportDialog dialog;
};

TEST_F(TableExportTest, WritesEveryColumnOfEveryRowUnderTheTitles) {
  EXPECT_EQ(TableCsvText(form.超级列表框_采集宝贝), expected);
  EXPECT_EQ(dialog.FileName(), "采集宝贝.csv");
  EXPECT_EQ(dialog.DefaultExtension(), "csv");
  std::filesystem::path asked;
  dialog.SetShower([&](const ui::FileDialog& shown) {
    asked = shown.InitialFolder();
    return dir.Path() / "table.csv";
  });
  ExportTable(configuration, dialog, form);
  EXPECT_EQ(asked, dir.Path());
  EXPECT_EQ(platform::ReadWholeFile(dir.Path() / "table.csv"), expected);
  // The link export's dialog is a dialog of its own and keeps its choice.
  EXPECT_EQ(form.通用对话框1.FileName(), "导出网址");
}

TEST_F(TableExportTest, ACancelWritesNothingAndAFailedWriteSaysSo) {
  dialog.SetShower([](const ui::FileDialog&) { return std::nullopt; });
  ExportTable(configuration, dialog, form);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  EXPECT_NE(form.状态条1.PartText(state::kStatusTask), T("导出表格失败！"));

  dialog.SetShower([&](const ui::FileDialog&) { return dir.Path() / "missing" / "t.csv"; });
  ExportTable(configuration, dialog, form);
  EXPECT_EQ(form.状态条1.PartText(state::kStatusTask), T("导出表格失败！"));
}

}  // namespace
}  // namespace corvane::exports
