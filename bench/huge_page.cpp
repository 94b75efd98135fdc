// Memory while one very large answer is read: a page of 980,000 tiny distinct items (about
// 16.6 MB of JSON), once and three times in a run. Prints the peak resident size over the
// start, the memory the page's rows keep afterwards, and the transient part (peak minus what
// is kept) as a multiple of the answer's size: reading a page may cost a small multiple of its
// size plus the rows it adds, never a gigabyte.
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/collection_run.h"
#include "process_memory.h"
#include "support/scripted_transport.h"

namespace {

using namespace corvane;
using bench::StatusBytes;

constexpr int kItems = 980000;

// {"ok":true,"data":{"paginator":{"pages":1},"pageList":[{"title":"k0"},...]}} with titles
// distinct within and across keywords.
std::string HugeAnswer(const std::string& keyword) {
  std::string json = R"({"ok":true,"data":{"paginator":{"pages":1},"pageList":[)";
  json.reserve(kItems * 18 + 100);
  for (int i = 0; i < kItems; ++i) {
    if (i) json += ',';
    json += R"({"title":")" + keyword + std::to_string(i) + R"("})";
  }
  return json += "]}}";
}

void Run(int keywords) {
  std::size_t answerBytes = 0;
  auto transport = std::make_shared<testing::ScriptedTransport>([&](const auto& request) {
    const auto at = request.url.find("?q=");
    const std::string keyword = request.url.substr(at + 3, 1);
    testing::ScriptedAnswer answer{HugeAnswer(keyword), ""};
    answerBytes = answer.body.size();
    return answer;
  });
  state::Configuration configuration;
  configuration.programDirectory = std::filesystem::temp_directory_path();
  state::SharedState state(configuration, transport);
  state::MainForm form;
  form.编辑框_过滤关键词.SetText("");
  form.编辑框_关键词.SetText(keywords == 1 ? "a" : "a\r\nb\r\nc");
  form.编辑框_页数.SetText("1");

  const long before = StatusBytes("VmRSS:");
  engine::StartCollection(state, form);
  engine::JoinCollection(state);
  const long peak = StatusBytes("VmHWM:");
  const long after = StatusBytes("VmRSS:");
  const int rows = form.超级列表框_采集宝贝.RowCount();
  std::printf("%d page(s) of %d items (%.1f MB each): %d rows\n", keywords, kItems,
              answerBytes / 1e6, rows);
  std::printf("  peak over the start: %.1f MB; kept after the run: %.1f MB (%.0f bytes per row)\n",
              (peak - before) / 1e6, (after - before) / 1e6,
              static_cast<double>(after - before) / rows);
  std::printf("  transient while reading (peak - kept): %.1f MB = %.1f x the answer\n",
              (peak - after) / 1e6, static_cast<double>(peak - after) / answerBytes);
}

}  // namespace

// Each figure from a process of its own, so that the peak is the run's.
int main(int argc, char** argv) {
  if (argc == 2) {
    Run(std::stoi(argv[1]));
    return 0;
  }
  for (const char* keywords : {"1", "3"}) {
    const std::string command = std::string(argv[0]) + " " + keywords;
    if (std::system(command.c_str()) != 0) return 1;
  }
  return 0;
}
