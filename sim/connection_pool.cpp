/*
 * Runs each queued job on a pool of threads that grows on demand up to a ceiling. enqueue starts a
 * thread when queued jobs outnumber idle threads, and every thread loops in Work, taking jobs from
 * the shared deque under one mutex. shutdown sets the flag, wakes every thread and joins them.
 */
#include "sim/connection_pool.h"

#include <utility>

namespace corvane::sim {

// Zero would let no thread start, so it becomes one.
ConnectionPool::ConnectionPool(std::size_t maxThreads) : maxThreads_(maxThreads ? maxThreads : 1) {}

ConnectionPool::~ConnectionPool() {
  shutdown();
}

void ConnectionPool::enqueue(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
  // A queued job waits only when every thread is busy and the ceiling is reached.
  if (jobs_.size() > idle_ && threads_.size() < maxThreads_) {
    threads_.emplace_back([this] { Work(); });
  }
  wake_.notify_one();
}

void ConnectionPool::shutdown() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    shuttingDown_ = true;
    threads.swap(threads_);
  }
  wake_.notify_all();
  for (std::thread& thread : threads) thread.join();
}

void ConnectionPool::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      wake_.wait(lock, [this] { return !jobs_.empty() || shuttingDown_; });
      --idle_;
      // Returns only once the queue is empty, so jobs queued before shutdown still run.
      if (jobs_.empty()) return;  // shutting down
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace corvane::sim
