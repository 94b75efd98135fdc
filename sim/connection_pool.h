// The threads that serve the sandbox's connections: one per open connection, started when a
// connection finds no idle thread, up to a ceiling. A connection that sits idle or drips its
// request holds only its own thread, so it never delays another client's answer.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane::sim {

// enqueue() from the accepting thread, shutdown() once; each job runs on a thread of its own.
class ConnectionPool : public httplib::TaskQueue {
 public:
  explicit ConnectionPool(std::size_t maxThreads);
  ~ConnectionPool() override;

  void enqueue(std::function<void()> job) override;
  // Runs the jobs already queued, then joins every thread.
  void shutdown() override;

 private:
  void Work();

  const std::size_t maxThreads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool shuttingDown_ = false;
};

}  // namespace corvane::sim
