// Fetching the online filter keyword list: from the sandbox, and from a loopback server whose
// list the test chooses, including failures that must keep the box and the file.
#include "filters/filter_keyword_fetch.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <mutex>

#include "filters/filter_keyword_list.h"
#include "platform/files.h"
#include "sim/pages.h"
#include "sim/sandbox_server.h"
#include "support/gate.h"
#include "support/loopback.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "text/charset.h"

namespace corvane::filters {
namespace {

using namespace std::chrono_literals;
using text::T;

class FilterKeywordFetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.server().Get("/keywords/guolv.txt",
                        [this](const httplib::Request& req, httplib::Response& res) {
                          std::string bytes;
                          int status;
                          bool hold;
                          {
                            std::lock_guard lock(mutex);
                            lastRequest = req;
                            bytes = listBytes;
                            status = listStatus;
                            hold = holdList;
                          }
                          if (hold && !release.Wait(30s)) return;
                          if (status != 200) {
                            res.status = status;
                            res.set_content("<html>not found</html>", "text/html");
                            return;
                          }
                          res.set_content(bytes, "text/plain");
                        });
    server.Start();
    configuration.filterListUrl = "http://127.0.0.1:" + std::to_string(server.port());
    configuration.programDirectory = dir.Path();
    std::filesystem::create_directories(dir.Path() / "data");
  }
  void TearDown() override {
    release.Open();
    server.Stop();
  }

  void Serve(std::string bytes, int status = 200) {
    std::lock_guard lock(mutex);
    listBytes = std::move(bytes);
    listStatus = status;
  }

  std::string FileText() {
    return platform::ReadWholeFile(FilterKeywordFile(configuration)).value_or("<missing>");
  }

  testing::TempDir dir;
  testing::LoopbackServer server;
  testing::Gate release;
  std::mutex mutex;
  std::string listBytes;
  int listStatus = 200;
  bool holdList = false;         // the list is sent only once `release` opens
  httplib::Request lastRequest;  // the latest request for the list
  state::Configuration configuration;
  state::MainForm form;
};

// The download of a plain internet download: HTTP/1.0, any type, an old browser's name, and
// never an answer from a cache.
TEST_F(FilterKeywordFetchTest, TheDownloadIsAPlainUncachedHttp10Get) {
  Serve("a|b");
  FetchFilterKeywords(configuration, form);
  std::lock_guard lock(mutex);
  EXPECT_EQ(lastRequest.method, "GET");
  EXPECT_EQ(lastRequest.version, "HTTP/1.0");
  EXPECT_EQ(lastRequest.path, "/keywords/guolv.txt");
  EXPECT_EQ(lastRequest.get_header_value("Accept"), "*/*");
  EXPECT_EQ(lastRequest.get_header_value("User-Agent"),
            "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
  EXPECT_EQ(lastRequest.get_header_value("Pragma"), "no-cache");
  EXPECT_EQ(lastRequest.get_header_value("Cache-Control"), "no-cache");
}

TEST(FilterKeywordUrl, AServerAloneGetsTheListsPath) {
  const struct {
    const char* configured;
    const char* url;
  } cases[] = {
      {"", ""},
      {"http://www.example.com", "http://www.example.com/keywords/guolv.txt"},
      {"http://www.example.com:8080/", "http://www.example.com:8080/keywords/guolv.txt"},
      {"https://cdn.example.com/lists/words.txt", "https://cdn.example.com/lists/words.txt"},
  };
  for (const auto& c : cases) {
    state::Configuration configuration;
    configuration.filterListUrl = c.configured;
    EXPECT_EQ(FilterKeywordUrl(configuration), c.url) << c.configured;
  }
}

TEST_F(FilterKeywordFetchTest, TheSandboxListFillsTheBoxAndTheFile) {
  sim::SandboxServer sandbox;
  sandbox.Start();
  configuration.filterListUrl = sandbox.FilterListUrl();
  FetchFilterKeywords(configuration, form);
  const std::string list = T(sim::kFilterKeywordsUtf8);
  EXPECT_EQ(form.编辑框_过滤关键词.Text(), list);
  EXPECT_EQ(FileText(), list);
  EXPECT_EQ(form.状态条1.PartText(0), T("获取过滤关键词完成！"));
  EXPECT_EQ(form.状态条1.PartText(1), T("共获取到：8个过滤关键词！"));
  // The next start of the program shows what was fetched, not a later edit.
  form.编辑框_过滤关键词.SetText("edited");
  state::MainForm restarted;
  LoadFilterKeywords(configuration, restarted);
  EXPECT_EQ(restarted.编辑框_过滤关键词.Text(), list);
}

// What the box shows, the file holds byte for byte, and the count says.
TEST_F(FilterKeywordFetchTest, ListsAreKeptAsSentAndCountedAtBars) {
  const struct {
    std::string bytes;
    std::string shown;
    int count;
  } cases[] = {
      {T("二手|高仿|代购"), T("二手|高仿|代购"), 3},
      {"a||b", "a||b", 3},
      {"|a", "|a", 2},
      {"a|b|", "a|b|", 2},
      {"abc", "abc", 1},
      {"", "", 0},
      {"a\r\nb|c\r\n", "a\r\nb|c\r\n", 2},    // line breaks are part of keywords
      {"\x81\x7C|x", "\x81\x7C|x", 2},        // a trail byte 0x7C is no bar
      {std::string("ab\0cd|e", 7), "ab", 1},  // the text ends at a zero byte
      {T("一丨二"), T("一丨二"), 1},          // "丨" is no separator
  };
  for (const auto& c : cases) {
    Serve(c.bytes);
    FetchFilterKeywords(configuration, form);
    EXPECT_EQ(form.编辑框_过滤关键词.Text(), c.shown) << c.bytes;
    EXPECT_EQ(FileText(), c.shown) << c.bytes;
    EXPECT_EQ(form.状态条1.PartText(1),
              T("共获取到：") + std::to_string(c.count) + T("个过滤关键词！"))
        << c.bytes;
  }
}

TEST_F(FilterKeywordFetchTest, AFailedDownloadKeepsTheBoxAndTheFile) {
  Serve("kept|list");
  FetchFilterKeywords(configuration, form);
  form.状态条1.SetStatusText(1, "count");
  testing::RefusingPort refusing;
  const std::string live = configuration.filterListUrl;
  const struct {
    const char* name;
    std::string host;
    int status;
  } cases[] = {
      {"404", live, 404},
      {"500", live, 500},
      {"server down", "http://127.0.0.1:" + std::to_string(refusing.port()), 200},
      {"no server configured", "", 200},
  };
  for (const auto& c : cases) {
    Serve("replaced", c.status);
    configuration.filterListUrl = c.host;
    FetchFilterKeywords(configuration, form);
    EXPECT_EQ(form.编辑框_过滤关键词.Text(), "kept|list") << c.name;
    EXPECT_EQ(FileText(), "kept|list") << c.name;
    EXPECT_EQ(form.状态条1.PartText(0), T("获取过滤关键词失败！")) << c.name;
    EXPECT_EQ(form.状态条1.PartText(1), "count") << c.name;
  }
}

TEST_F(FilterKeywordFetchTest, WithoutTheDataFolderTheBoxStillFillsAndTheCountShows) {
  std::filesystem::remove_all(dir.Path() / "data");
  Serve("a|b");
  FetchFilterKeywords(configuration, form);
  EXPECT_EQ(form.编辑框_过滤关键词.Text(), "a|b");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "data"));
  EXPECT_EQ(form.状态条1.PartText(0), T("获取过滤关键词完成！"));
  EXPECT_EQ(form.状态条1.PartText(1), T("共获取到：2个过滤关键词！"));
}

// The window's fetch: the download runs off the UI thread, the form changes only when the
// UI thread runs the handed-over result, and a second click meanwhile starts nothing.
TEST_F(FilterKeywordFetchTest, TheBackgroundFetchHandsItsResultToTheUiThread) {
  std::mutex queueMutex;
  std::deque<std::function<void()>> queue;
  testing::Gate posted;
  auto post = [&](std::function<void()> task) {
    {
      std::lock_guard lock(queueMutex);
      queue.push_back(std::move(task));
    }
    posted.Open();
  };
  Serve("x|y|z");
  BackgroundFilterKeywordFetch fetch(configuration, form, post);
  ASSERT_TRUE(fetch.Start());
  EXPECT_EQ(form.状态条1.PartText(0), T("正在获取过滤关键词，请稍候......"));
  EXPECT_FALSE(form.按钮_在线获取.IsEnabled());
  EXPECT_FALSE(fetch.Start());
  ASSERT_TRUE(posted.Wait(30s));
  EXPECT_NE(form.编辑框_过滤关键词.Text(), "x|y|z");  // nothing changes before the UI thread
  std::function<void()> task;
  {
    std::lock_guard lock(queueMutex);
    task = std::move(queue.front());
  }
  task();
  EXPECT_EQ(form.编辑框_过滤关键词.Text(), "x|y|z");
  EXPECT_EQ(form.状态条1.PartText(1), T("共获取到：3个过滤关键词！"));
  EXPECT_TRUE(form.按钮_在线获取.IsEnabled());
  EXPECT_FALSE(fetch.Running());
}

// Closing the window during a slow download neither waits for it nor hands anything over.
TEST_F(FilterKeywordFetchTest, DestroyingTheFetchStopsItsDownload) {
  {
    std::lock_guard lock(mutex);
    holdList = true;
  }
  bool posted = false;
  auto fetch = std::make_unique<BackgroundFilterKeywordFetch>(
      configuration, form, [&](std::function<void()>) { posted = true; });
  ASSERT_TRUE(fetch->Start());
  ASSERT_TRUE(testing::WaitUntil([&] { return !server.Requests().empty(); }, 30s));
  const auto closing = std::chrono::steady_clock::now();
  fetch.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - closing, 2s);
  EXPECT_FALSE(posted);
}

}  // namespace
}  // namespace corvane::filters
