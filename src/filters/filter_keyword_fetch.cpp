/*
 * Downloads the filter keyword list, puts it in the keyword box and saves it to the keyword file.
 * FetchFilterKeywords does these steps in a row on the calling thread.
 * BackgroundFilterKeywordFetch runs the download on its own thread and hands the result back
 * through post_, with the 在线获取 button disabled in between; its destructor sets the stop signal
 * before joining.
 */
#include "filters/filter_keyword_fetch.h"

#include "filters/filter_keyword_list.h"
#include "platform/download.h"
#include "platform/files.h"
#include "text/charset.h"
#include "text/cp936.h"

namespace corvane::filters {

using text::T;

namespace {

// The list is a small text file: a few seconds to connect, tens of seconds in all.
constexpr int kConnectTimeoutMs = 5000;
constexpr auto kTotalLimit = std::chrono::seconds(30);
constexpr std::size_t kMaxListBytes = std::size_t{4} << 20;

}  // namespace

std::string FilterKeywordUrl(const state::Configuration& configuration) {
  const std::string& url = configuration.filterListUrl;
  if (url.empty()) return {};
  const std::size_t scheme = url.find("://");
  // The search for the path's '/' starts after "://", so the slashes of the scheme are not taken
  // for it.
  const std::size_t path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (path == std::string::npos) return url + "/keywords/guolv.txt";
  if (path + 1 == url.size()) return url + "keywords/guolv.txt";
  return url;
}

int CountFilterKeywords(std::string_view filterText) {
  return static_cast<int>(text::Split(filterText, "|").size());
}

void BeginFilterKeywordFetch(state::MainForm& form) {
  form.状态条1.SetStatusText(state::kStatusTask, T("正在获取过滤关键词，请稍候......"));
}

std::optional<std::string> DownloadFilterKeywords(const state::Configuration& configuration,
                                                  platform::StopSignal* stop) {
  const std::string url = FilterKeywordUrl(configuration);
  // With no configured address the fetch fails, and the caller shows the failure text.
  if (url.empty()) return std::nullopt;
  platform::DownloadOptions options;
  options.http10 = true;
  // The cache is bypassed: the list always comes from the server.
  options.headers = {{"Accept", "*/*"},
                     {"User-Agent", "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"},
                     {"Pragma", "no-cache"},
                     {"Cache-Control", "no-cache"}};
  options.connectTimeoutMs = kConnectTimeoutMs;
  options.limits.stop = stop;
  options.limits.totalLimit = kTotalLimit;
  options.limits.maxBodyBytes = kMaxListBytes;
  const auto body = platform::Download(url, options);
  if (!body) return std::nullopt;
  std::string text(body->begin(), body->end());
  // The text ends at the first NUL byte; anything after one is dropped.
  if (const auto zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  return text;
}

void FinishFilterKeywordFetch(const state::Configuration& configuration, state::MainForm& form,
                              const std::optional<std::string>& downloaded) {
  if (!downloaded) {
    form.状态条1.SetStatusText(state::kStatusTask, T("获取过滤关键词失败！"));
    return;
  }
  ui::EditBox& box = form.编辑框_过滤关键词;
  // The file and the count below are taken from the box after SetText, not from the downloaded
  // text.
  box.SetText(*downloaded);
  // A failed write (no data folder, a read-only file) leaves the file as it was, unreported.
  platform::WriteWholeFile(FilterKeywordFile(configuration), box.Text());
  const int count = CountFilterKeywords(box.Text());
  form.状态条1.SetStatusText(state::kStatusTask, T("获取过滤关键词完成！"));
  form.状态条1.SetStatusText(state::kStatusCount,
                             T("共获取到：") + text::NumberText(count) + T("个过滤关键词！"));
}

void FetchFilterKeywords(const state::Configuration& configuration, state::MainForm& form) {
  BeginFilterKeywordFetch(form);
  FinishFilterKeywordFetch(configuration, form, DownloadFilterKeywords(configuration));
}

BackgroundFilterKeywordFetch::BackgroundFilterKeywordFetch(
    const state::Configuration& configuration, state::MainForm& form, Post post)
    : configuration_(configuration), form_(form), post_(std::move(post)) {}

BackgroundFilterKeywordFetch::~BackgroundFilterKeywordFetch() {
  stop_.Set();
  if (thread_.joinable()) thread_.join();
}

bool BackgroundFilterKeywordFetch::Start() {
  // A second click while a download runs returns false and starts nothing.
  if (Running()) return false;
  form_.按钮_在线获取.SetEnabled(false);
  BeginFilterKeywordFetch(form_);
  stop_.Clear();
  thread_ = std::thread([this] {
    auto downloaded = DownloadFilterKeywords(configuration_, &stop_);
    // A stopped download belongs to an owner that is going away: nothing to hand over.
    if (stop_.IsSet()) return;
    // The result is moved into the posted task. The worker does nothing after post_ returns, so
    // Finish can join it.
    post_([this, downloaded = std::move(downloaded)] { Finish(downloaded); });
  });
  return true;
}

void BackgroundFilterKeywordFetch::Finish(std::optional<std::string> downloaded) {
  // Runs through post_, not on the worker, so the join waits only for the worker's final return.
  thread_.join();  // it has handed over its result and is about to end
  FinishFilterKeywordFetch(configuration_, form_, downloaded);
  // Re-enabled only here, so the button stays off from Start until the result, failure included,
  // has been shown.
  form_.按钮_在线获取.SetEnabled(true);
}

}  // namespace corvane::filters
