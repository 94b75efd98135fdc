#include "cli/wait_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace corvane::cli {
namespace {

// Waits on `loop` until `done`, giving up (and failing) after a generous bound instead of
// hanging the test when a wake-up is lost.
void WaitBounded(WaitLoop& loop, const std::function<bool()>& done,
                 const std::function<void()>& onWake = {}) {
  std::atomic<bool> givenUp = false;
  auto waiting = std::async(std::launch::async,
                            [&] { loop.WaitUntil([&] { return givenUp || done(); }, {}, onWake); });
  if (waiting.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    givenUp = true;
    loop.Wake();
    ADD_FAILURE() << "the wait did not end";
  }
  waiting.get();
}

// The run's end and the download's end are each told by one last wake-up: none may be lost,
// neither one given before the wait nor one given while the loop checks its condition.
TEST(WaitLoop, NoWakeUpIsLost) {
  WaitLoop loop(nullptr);
  loop.Wake();
  int wakes = 0;
  WaitBounded(
      loop, [&] { return wakes > 0; }, [&] { ++wakes; });
  EXPECT_EQ(wakes, 1);

  for (int round = 0; round < 200; ++round) {
    std::atomic<bool> ended = false;
    std::thread worker([&] {
      ended = true;
      loop.Wake();
    });
    WaitBounded(loop, [&] { return ended.load(); });
    worker.join();
  }
  EXPECT_EQ(loop.StopSignal(), 0);
}

}  // namespace
}  // namespace corvane::cli
