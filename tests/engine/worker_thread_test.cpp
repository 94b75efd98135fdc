/*
 * Tests WorkerThread's calls against live threads: creation running or held, suspend and resume
 * counts, exit codes, termination, affinity, priority and closing the handle. It also tests
 * platform::WaitForThread and JoinThread. Routines are lambdas taking the creation parameter and
 * returning the exit code. Tests synchronise through gates, an atomic flag or a condition variable
 * so each check sees the thread in a known state.
 */
#include "engine/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "support/gate.h"

namespace corvane::engine {
namespace {

using namespace std::chrono_literals;

// A routine that runs until released, so a test can look at a thread while it runs.
struct HeldRoutine {
  // Opens started so the test knows the thread is inside the routine, then blocks until released,
  // so checks made before release see a thread still running; the parameter becomes the exit code.
  std::uint32_t Run(std::uintptr_t parameter) {
    started.Open();
    released.Wait(60s);
    return static_cast<std::uint32_t>(parameter);
  }
  testing::Gate started;
  testing::Gate released;
};

TEST(WorkerThread, RunsAtOnceAndReportsStillActiveUntilItReturns) {
  HeldRoutine routine;
  platform::ThreadHandle handle;
  std::uint32_t id = 0;
  // Creates a running thread with parameter 42 and a kept handle; the last argument receives the
  // thread id, which must be nonzero.
  WorkerThread().Create([&](std::uintptr_t p) { return routine.Run(p); }, 42, handle, true, true,
                        &id);
  ASSERT_TRUE(handle);
  EXPECT_NE(id, 0u);
  ASSERT_TRUE(routine.started.Wait(10s));
  std::uint32_t code = 0;
  EXPECT_TRUE(WorkerThread().GetExitCode(handle, code));
  EXPECT_EQ(code, platform::kStillActive);
  // While the thread runs, Suspend gives -1, Terminate fails and SetAffinity returns nonzero;
  // after exit, SetAffinity returns 0.
  EXPECT_EQ(WorkerThread().Suspend(handle), -1);  // a running thread cannot be held
  EXPECT_FALSE(WorkerThread().Terminate(handle, 1));
  EXPECT_NE(WorkerThread().SetAffinity(handle, 1), 0u);
  routine.released.Open();
  ASSERT_TRUE(platform::WaitForThread(handle, 10s));
  EXPECT_TRUE(WorkerThread().GetExitCode(handle, code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(WorkerThread().SetAffinity(handle, 1), 0u);
  EXPECT_TRUE(WorkerThread().Close(handle));
  EXPECT_FALSE(handle);
  // Close empties the handle, so a second Close on it fails.
  EXPECT_FALSE(WorkerThread().Close(handle));
}

TEST(WorkerThread, CreatedSuspendedItWaitsForResume) {
  std::atomic<bool> ran = false;
  platform::ThreadHandle handle;
  WorkerThread().Create(
      [&](std::uintptr_t) {
        ran = true;
        return 7u;
      },
      0, handle, true, false);
  // Created held, the count starts at 1: Suspend returns the old count 1 and raises it to 2,
  // Resume returns 2 and lowers it to 1, so the thread still has not run.
  EXPECT_EQ(WorkerThread().Suspend(handle), 1);  // held threads count suspensions
  EXPECT_EQ(WorkerThread().Resume(handle), 2);
  EXPECT_FALSE(platform::WaitForThread(handle, 50ms));
  EXPECT_FALSE(ran);
  // This Resume takes the count from 1 to 0 and lets the thread run; once it has ended, Resume
  // returns 0.
  EXPECT_EQ(WorkerThread().Resume(handle), 1);
  ASSERT_TRUE(platform::WaitForThread(handle, 10s));
  EXPECT_TRUE(ran);
  EXPECT_EQ(WorkerThread().Resume(handle), 0);
}

TEST(WorkerThread, WithoutKeepingTheHandleTheThreadStillRuns) {
  std::mutex mutex;
  std::condition_variable done;
  bool ran = false;
  platform::ThreadHandle handle;
  WorkerThread().Create(
      [&](std::uintptr_t) {
        std::lock_guard lock(mutex);
        ran = true;
        done.notify_all();
        return 0u;
      },
      0, handle, false);
  EXPECT_FALSE(handle);
  std::unique_lock lock(mutex);
  EXPECT_TRUE(done.wait_for(lock, 10s, [&] { return ran; }));
}

TEST(WorkerThread, ExitCurrentEndsTheThreadWithItsCode) {
  platform::ThreadHandle handle;
  // The routine never returns: ExitCurrent(5) ends the thread, and 5 becomes its exit code.
  WorkerThread().Create([](std::uintptr_t) -> std::uint32_t { WorkerThread().ExitCurrent(5); }, 0,
                        handle, true);
  ASSERT_TRUE(platform::WaitForThread(handle, 10s));
  std::uint32_t code = 0;
  WorkerThread().GetExitCode(handle, code);
  EXPECT_EQ(code, 5u);
  EXPECT_EQ(WorkerThread().GetPriority(handle), platform::kThreadPriorityNormal);
  EXPECT_TRUE(WorkerThread().SetPriority(handle, platform::kThreadPriorityNormal));
  // On the ended thread the normal priority still reads back and can be set again, while priority
  // 2 is refused; a null handle yields the error value.
  EXPECT_FALSE(WorkerThread().SetPriority(handle, 2));
  EXPECT_EQ(WorkerThread().GetPriority(nullptr), platform::kThreadPriorityErrorReturn);
}

// A joined thread has ended completely: its thread-local objects are destroyed by then, so
// nothing of it can race with what the joiner frees next.
std::atomic<bool> threadLocalDestroyed = false;

struct ThreadLocal {
  ~ThreadLocal() {
    // The delay means a join that returned before thread-local destructors finished would still
    // see the flag false.
    std::this_thread::sleep_for(20ms);  // a slow clean-up, as a connection cache's may be
    threadLocalDestroyed = true;
  }
  void Touch() {}
};

TEST(WorkerThread, AJoinedThreadHasDestroyedItsThreadLocals) {
  platform::ThreadHandle handle;
  WorkerThread().Create(
      [](std::uintptr_t) -> std::uint32_t {
        thread_local ThreadLocal local;
        local.Touch();
        return 0;
      },
      0, handle, true);
  EXPECT_TRUE(platform::JoinThread(handle));
  EXPECT_TRUE(threadLocalDestroyed);
  EXPECT_TRUE(platform::JoinThread(handle));  // joined before: returns at once
  EXPECT_TRUE(platform::JoinThread(nullptr));
}

}  // namespace
}  // namespace corvane::engine
