// The link export behind 按钮_导出网址, with a scripted save dialog.
#include "export/link_export.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/result_rows.h"
#include "filters/keyword_filter.h"
#include "platform/files.h"
#include "support/temp_dir.h"
#include "text/charset.h"

namespace corvane::exports {
namespace {

using text::T;
namespace fs = std::filesystem;

class ExportLinksTest : public ::testing::Test {
 protected:
  ExportLinksTest() { configuration.programDirectory = dir.Path(); }

  void Fill(int rows) {
    std::vector<ui::ReportList::Row> list;
    for (int r = 1; r <= rows; ++r) {
      list.push_back({std::to_string(r), "title " + std::to_string(r), "", "", "", "", "",
                      "http://item.example/?id=" + std::to_string(r)});
    }
    std::lock_guard lock(state.resultsMutex);
    form.超级列表框_采集宝贝.ReplaceAllRows(std::move(list));
    engine::SnapshotResultColumns(state.resultColumns, form.超级列表框_采集宝贝);
  }

  // The user's answer to the dialog: a path, or nothing for Cancel. Records what it was shown.
  void Answer(std::optional<fs::path> path) {
    form.通用对话框1.SetShower([this, path](const ui::FileDialog& dialog) {
      shownFolder = dialog.InitialFolder();
      shownName = dialog.FileName();
      return path;
    });
  }

  std::string Read(const fs::path& path) {
    return platform::ReadWholeFile(path).value_or("<none>");
  }

  testing::TempDir dir;
  state::Configuration configuration;
  state::SharedState state{{}, nullptr};
  state::MainForm form;
  fs::path shownFolder, shownName;
};

TEST_F(ExportLinksTest, WritesOneLinkPerLineWithCrLf) {
  Fill(3);
  Answer(dir.Path() / "links.txt");
  ExportLinks(configuration, form);
  EXPECT_EQ(
      Read(dir.Path() / "links.txt"),
      "http://item.example/?id=1\r\nhttp://item.example/?id=2\r\nhttp://item.example/?id=3\r\n");
  EXPECT_EQ(shownFolder, dir.Path());
  EXPECT_EQ(shownName, "导出网址");
  // The next export proposes the file chosen last.
  Fill(0);
  Answer(dir.Path() / "links.txt");
  ExportLinks(configuration, form);
  EXPECT_EQ(shownName, dir.Path() / "links.txt");
  EXPECT_EQ(Read(dir.Path() / "links.txt"), "");  // an empty list: a 0-byte file
}

// A link that holds a line break would give its row two lines, and every later link would
// stand beside the wrong row: what a link cannot hold is percent-encoded.
TEST_F(ExportLinksTest, EveryRowIsOneLine) {
  const struct {
    std::string cell, exported;
  } cases[] = {
      {"http://i/?id=1\r\nhttp://evil/", "http://i/?id=1%0D%0Ahttp://evil/"},
      {"http://i/a b\tc", "http://i/a%20b%09c"},
      {std::string("http://i/\0\x1b\x7f", 12), "http://i/%00%1B%7F"},
      {"http://i/?q=%E8%BF%9E&a=1", "http://i/?q=%E8%BF%9E&a=1"},  // escapes stay as they are
      {T("http://i/连衣裙?q=€"), T("http://i/连衣裙?q=€")},        // CP936 bytes stay
      {"", ""},
  };
  std::vector<ui::ReportList::Row> rows;
  std::string expected;
  for (const auto& c : cases) {
    EXPECT_EQ(ExportedLink(c.cell), c.exported) << c.exported;
    rows.push_back({std::to_string(rows.size() + 1), "t", "", "", "", "", "", c.cell});
    expected += c.exported + "\r\n";
  }
  form.超级列表框_采集宝贝.ReplaceAllRows(std::move(rows));
  Answer(dir.Path() / "links.txt");
  ExportLinks(configuration, form);
  EXPECT_EQ(Read(dir.Path() / "links.txt"), expected);
}

TEST_F(ExportLinksTest, ANameWithoutExtensionGetsTxt) {
  Fill(1);
  Answer(dir.Path() / "导出网址");
  ExportLinks(configuration, form);
  EXPECT_EQ(Read(dir.Path() / "导出网址.txt"), "http://item.example/?id=1\r\n");
  Answer(dir.Path() / "links.csv");  // a name with an extension keeps it
  ExportLinks(configuration, form);
  EXPECT_TRUE(fs::exists(dir.Path() / "links.csv"));
}

TEST_F(ExportLinksTest, CancelWritesNothing) {
  Fill(2);
  Answer(std::nullopt);
  form.状态条1.SetStatusText(0, "before");
  ExportLinks(configuration, form);
  EXPECT_TRUE(fs::is_empty(dir.Path()));
  EXPECT_EQ(form.状态条1.PartText(0), "before");
  EXPECT_EQ(form.通用对话框1.FileName(), "导出网址");
}

TEST_F(ExportLinksTest, OnlyTheRowsAFilterLeftAreExported) {
  Fill(3);
  form.编辑框_过滤关键词.SetText("title 2");
  filters::FilterByKeywords(state, form);
  Answer(dir.Path() / "links.txt");
  ExportLinks(configuration, form);
  EXPECT_EQ(Read(dir.Path() / "links.txt"),
            "http://item.example/?id=1\r\nhttp://item.example/?id=3\r\n");
}

TEST_F(ExportLinksTest, AFailedWriteIsReported) {
  Fill(1);
  fs::create_directories(dir.Path() / "folder.txt");
  for (const fs::path& path :
       {dir.Path() / "missing-folder" / "links.txt", dir.Path() / "folder.txt"}) {
    form.状态条1.SetStatusText(0, "");
    Answer(path);
    ExportLinks(configuration, form);
    EXPECT_EQ(form.状态条1.PartText(0), T("导出网址失败！")) << path;
  }
}

}  // namespace
}  // namespace corvane::exports
