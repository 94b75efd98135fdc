// Sub-documents on other threads: documents that share a tree only through sub-documents are
// used at once on different threads. No change is seen across, and a change the parent makes
// in place once the others have let go of the tree relies on the count of the tree's holders
// alone to come after their reads: nothing else orders the threads here. (The TSan stage sees
// that count; the tree's own reads and writes run inside the Boost.JSON library, which it does
// not see.)
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "json/json_document.h"
#include "json/parsed.h"
#include "support/wait.h"

namespace corvane::json {
namespace {

using testing::Parsed;

TEST(JsonDocumentThreads, SubDocumentsAreUsedOnOtherThreadsWhileTheParentChanges) {
  constexpr int kRounds = 100;
  constexpr int kReaders = 3;
  std::atomic<int> wrongReads = 0;
  for (int round = 0; round < kRounds; ++round) {
    JsonDocument answer =
        Parsed("{\"data\":{\"pageList\":[{\"title\":\"a\",\"zkPrice\":5.50},{\"title\":\"b\"}]}}");
    // Relaxed on purpose: the flags tell the parent when to go on without ordering anything.
    std::vector<std::atomic<bool>> done(kReaders);
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
      readers.emplace_back(
          [&, r, item = std::optional(answer.GetArrayItem(0, "data.pageList"))]() mutable {
            for (int i = 0; i < 20; ++i) {
              if (item->GetText("title") != "a" || item->GetText("zkPrice") != "5.5") ++wrongReads;
            }
            if (r == 0) {
              // A change through a sub-document stays in it.
              item->SetText("title", "own");
              if (item->GetText("title") != "own") ++wrongReads;
            }
            item.reset();
            done[r].store(true, std::memory_order_relaxed);
          });
    }
    // Every other round the parent changes while the readers may still hold the tree (it
    // takes a copy); otherwise once they have let go (it changes the tree in place).
    if (round % 2 == 0) {
      ASSERT_TRUE(::corvane::testing::WaitUntil([&] {
        for (const auto& flag : done) {
          if (!flag.load(std::memory_order_relaxed)) return false;
        }
        return true;
      }));
    }
    answer.SetText("data.pageList[0].title", "parent");
    answer.SetText("data.pageList[1].title", "parent too");
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(answer.GetText("data.pageList[0].title"), "parent");
    EXPECT_EQ(answer.GetText("data.pageList[1].title"), "parent too");
  }
  EXPECT_EQ(wrongReads, 0);
}

}  // namespace
}  // namespace corvane::json
