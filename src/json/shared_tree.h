// A JSON tree shared by the documents that read it, and the count of its holders that a
// change in place asks first. Each holder lets go with a release, and the question is an
// acquire, so a change made once the asker is the only holder comes after every read the
// others made, whichever threads they ran on (and the thread sanitizer can see that order).
#pragma once

#include <boost/json/value.hpp>

#include <atomic>
#include <memory>
#include <utility>

namespace corvane::json::detail {

class SharedTree {
 public:
  SharedTree() = default;  // no tree
  explicit SharedTree(boost::json::value value) : node_(std::make_shared<Node>(std::move(value))) {
    Hold();
  }
  SharedTree(const SharedTree& other) : node_(other.node_) { Hold(); }
  SharedTree(SharedTree&& other) noexcept : node_(std::move(other.node_)) {}
  SharedTree& operator=(SharedTree other) noexcept {
    std::swap(node_, other.node_);
    return *this;
  }
  ~SharedTree() { LetGo(); }

  boost::json::value* get() const { return node_ ? &node_->value : nullptr; }
  // True when no other holder is left; what they did with the tree happened before.
  bool IsOnlyHolder() const { return node_ && node_->holders.load(std::memory_order_acquire) == 1; }

 private:
  struct Node {
    explicit Node(boost::json::value v) : value(std::move(v)) {}
    boost::json::value value;
    std::atomic<long> holders{0};
  };
  // A new holder is made from an existing one, which keeps the tree alive meanwhile.
  void Hold() {
    if (node_) node_->holders.fetch_add(1, std::memory_order_relaxed);
  }
  void LetGo() {
    if (node_) node_->holders.fetch_sub(1, std::memory_order_release);
  }

  std::shared_ptr<Node> node_;
};

}  // namespace corvane::json::detail
