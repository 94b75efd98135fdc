// An array of texts packed into one buffer: each text costs its bytes and one offset, not a
// string object and an allocation of its own. Texts are appended at the end or all cleared;
// reads give views that stay valid until the next change. Not thread-safe on its own.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::state {

class TextColumn {
 public:
  TextColumn() = default;
  TextColumn(std::initializer_list<std::string_view> texts) {
    for (const std::string_view text : texts) push_back(text);
  }

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }

  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(begin, ends_[i] - begin);
  }
  std::string_view at(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("TextColumn::at");
    return (*this)[i];
  }
  std::string_view back() const { return (*this)[size() - 1]; }

  void push_back(std::string_view text) {
    bytes_.append(text);
    ends_.push_back(bytes_.size());
  }
  void clear() {
    bytes_.clear();
    ends_.clear();
  }
  // Text `i` becomes `text`; the texts after it move (one pass over their bytes).
  void replace(std::size_t i, std::string_view text) {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    const std::size_t length = ends_[i] - begin;
    bytes_.replace(begin, length, text);
    for (std::size_t j = i; j < ends_.size(); ++j) ends_[j] = ends_[j] - length + text.size();
  }
  // Room for `count` texts of `bytes` bytes in all.
  void reserve(std::size_t count, std::size_t bytes = 0) {
    ends_.reserve(count);
    bytes_.reserve(bytes);
  }
  // Every text, as strings.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    texts.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) texts.emplace_back((*this)[i]);
    return texts;
  }

  // Gives back the memory that growth left unused.
  void shrink_to_fit() {
    ends_.shrink_to_fit();
    bytes_.shrink_to_fit();
  }

 private:
  std::string bytes_;
  std::vector<std::size_t> ends_;
};

}  // namespace corvane::state
