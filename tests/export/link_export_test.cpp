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
