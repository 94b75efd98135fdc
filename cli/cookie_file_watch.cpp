#include "cli/cookie_file_watch.h"

#include <algorithm>
#include <fstream>

#include "web/cookie_jar.h"

namespace corvane::cli {

CookieFileWatch::CookieFileWatch(std::filesystem::path path, std::chrono::milliseconds settle)
    : path_(std::move(path)),
      settle_(settle),
      taken_(Look()),
      lastSeen_(taken_),
      lastSeenSince_(std::chrono::steady_clock::now()) {}

bool CookieFileWatch::CanWatch(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::optional<CookieFileWatch::FileState> CookieFileWatch::Look() const {
  // Only a regular file is read: opening a pipe here could wait for its writer.
  if (!CanWatch(path_)) return std::nullopt;
  std::error_code error;
  FileState state;
  state.modified = std::filesystem::last_write_time(path_, error);
  state.size = std::filesystem::file_size(path_, error);
  // The time may not change when the file is rewritten within its resolution; the bytes do.
  std::ifstream in(path_, std::ios::binary);
  state.bytes.resize(static_cast<std::size_t>(std::min(state.size, web::kMaxCookieFileBytes)) + 1);
  in.read(state.bytes.data(), static_cast<std::streamsize>(state.bytes.size()));
  state.bytes.resize(static_cast<std::size_t>(in.gcount()));
  return state;
}

bool CookieFileWatch::ChangedAndSettled() {
  const auto now = std::chrono::steady_clock::now();
  std::optional<FileState> state = Look();
  if (state != lastSeen_) {
    lastSeen_ = std::move(state);
    lastSeenSince_ = now;
    return false;
  }
  return lastSeen_ && lastSeen_ != taken_ && now - lastSeenSince_ >= settle_;
}

void CookieFileWatch::Take() {
  taken_ = lastSeen_;
}

}  // namespace corvane::cli
