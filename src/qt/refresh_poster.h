// Notify-then-pull: the bridge from a model's observers, which may call on any thread, to
// the view that shows the model on the UI thread.
//
// Threading contract. Post() may be called on any thread and never blocks: it sets the dirty
// flag and, only if the flag was clear, queues one refresh to the receiver's thread. The
// refresh clears the flag before it pulls, so a change made while it runs queues the next
// one; at most one refresh per poster is ever waiting. The poster must be destroyed on the
// receiver's thread, after every subscription that can call Post() has been reset.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>

namespace corvane::qt {

class RefreshPoster {
 public:
  // `refresh` runs on `receiver`'s thread; a refresh still waiting when the receiver goes is
  // dropped with it. With `minIntervalMs`, refreshes are at least that far apart: a view that
  // repaints many rows need not do so for every page a fast run brings.
  RefreshPoster(QObject* receiver, std::function<void()> refresh, int minIntervalMs = 0)
      : receiver_(receiver), refresh_(std::move(refresh)), minIntervalMs_(minIntervalMs) {}
  RefreshPoster(const RefreshPoster&) = delete;
  RefreshPoster& operator=(const RefreshPoster&) = delete;

  void Post() {
    if (dirty_.exchange(true)) return;
    QMetaObject::invokeMethod(
        receiver_, [this] { Deliver(); }, Qt::QueuedConnection);
  }

  // Pulls at once; on the receiver's thread.
  void RefreshNow() {
    dirty_ = false;
    lastRefresh_.start();
    refresh_();
  }

 private:
  void Deliver() {
    if (minIntervalMs_ > 0 && lastRefresh_.isValid()) {
      const qint64 wait = minIntervalMs_ - lastRefresh_.elapsed();
      if (wait > 0) {
        // Still dirty, so no other refresh is queued meanwhile.
        QTimer::singleShot(static_cast<int>(wait), receiver_, [this] { Deliver(); });
        return;
      }
    }
    RefreshNow();
  }

  QObject* const receiver_;
  std::function<void()> refresh_;
  const int minIntervalMs_;
  std::atomic<bool> dirty_{false};
  QElapsedTimer lastRefresh_;  // receiver's thread only
};

}  // namespace corvane::qt
