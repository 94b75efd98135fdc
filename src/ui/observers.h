// Observer lists of the control models, and the subscriptions that keep an observer attached.
//
// Threading contract. A callback may be called on any thread, possibly while the notifier
// holds SharedState::resultsMutex. It only records or posts: it may read the model it
// observes (models notify with their own lock released), but it never blocks, never takes a
// lock that a notifier might hold, never waits for the UI thread and never touches a widget.
// A Qt view sets a "dirty" flag and posts one queued refresh; the refresh pulls the model.
//
// A Subscription is an RAII object: once it has been destroyed or reset, its callback is not
// running and will not run again (a reset from inside the callback itself returns at once;
// the callback then finishes but is not called again).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace corvane::ui {

namespace detail {

// One subscriber's place in an observer list. `callMutex` is held for every call of the
// callback, so a reset waits for a call in flight on another thread; it is recursive so that
// a callback may end its own subscription.
struct SubscriptionSlot {
  virtual ~SubscriptionSlot() = default;
  virtual void DropCallback() = 0;
  std::recursive_mutex callMutex;
  std::atomic<bool> active{true};
  int callDepth = 0;  // guarded by callMutex
};

}  // namespace detail

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::shared_ptr<detail::SubscriptionSlot> slot) : slot_(std::move(slot)) {}
  ~Subscription() { Reset(); }
  Subscription(Subscription&& other) noexcept : slot_(std::move(other.slot_)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      slot_ = std::move(other.slot_);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  // Ends the subscription; returns once no call of its callback is running on another thread.
  void Reset() {
    if (!slot_) return;
    {
      std::lock_guard lock(slot_->callMutex);
      slot_->active = false;
      // The callback's captures go now, unless it is the caller (a reset from inside it).
      if (slot_->callDepth == 0) slot_->DropCallback();
    }
    slot_.reset();
  }
  explicit operator bool() const { return slot_ != nullptr; }

 private:
  std::shared_ptr<detail::SubscriptionSlot> slot_;
};

template <typename Event>
class Observers {
 public:
  using Callback = std::function<void(const Event&)>;

  [[nodiscard]] Subscription Subscribe(Callback callback) {
    auto slot = std::make_shared<Slot>(std::move(callback));
    std::lock_guard lock(mutex_);
    Prune();
    slots_.push_back(slot);
    return Subscription(std::move(slot));
  }

  // Calls every active subscriber on the calling thread.
  void Notify(const Event& event) const {
    std::vector<std::shared_ptr<Slot>> slots;
    {
      std::lock_guard lock(mutex_);
      if (slots_.empty()) return;
      slots = slots_;
    }
    for (const auto& slot : slots) {
      if (!slot->active) continue;  // ended: no need to wait for a call of it in flight
      std::lock_guard call(slot->callMutex);
      if (!slot->active) continue;
      ++slot->callDepth;
      slot->callback(event);
      --slot->callDepth;
    }
  }

 private:
  struct Slot final : detail::SubscriptionSlot {
    explicit Slot(Callback c) : callback(std::move(c)) {}
    void DropCallback() override { callback = nullptr; }
    Callback callback;
  };

  // Forgets the slots whose subscriptions have ended. The caller holds mutex_.
  void Prune() {
    std::erase_if(slots_, [](const auto& slot) { return !slot->active; });
  }

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Slot>> slots_;
};

}  // namespace corvane::ui
