// Notify-then-pull: the bridge from a model's observers, which may call on any thread, to
// the view that shows the model on the UI thread.
//
// Threading contract. Post() may be called on any thread and never blocks: it sets the dirty
// flag and, only if the flag was clear, queues one refresh to the receiver's thread. The
// refresh clears the flag before it pulls, so a change made while it runs queues the next
// one; at most one refresh per poster is ever waiting. The poster must be destroyed on the
// receiver's thread, after every subscription that can call Post() has been reset.
#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>

namespace corvane::qt {

class RefreshPoster {
 public:
  // `refresh` runs on `receiver`'s thread; a refresh still queued when the receiver goes is
  // dropped with it.
  RefreshPoster(QObject* receiver, std::function<void()> refresh)
      : receiver_(receiver), refresh_(std::move(refresh)) {}
  RefreshPoster(const RefreshPoster&) = delete;
  RefreshPoster& operator=(const RefreshPoster&) = delete;

  void Post() {
    if (dirty_.exchange(true)) return;
    QMetaObject::invokeMethod(
        receiver_,
        [this] {
          dirty_ = false;
          refresh_();
        },
        Qt::QueuedConnection);
  }

  // Pulls at once; on the receiver's thread.
  void RefreshNow() {
    dirty_ = false;
    refresh_();
  }

 private:
  QObject* const receiver_;
  std::function<void()> refresh_;
  std::atomic<bool> dirty_{false};
};

}  // namespace corvane::qt
