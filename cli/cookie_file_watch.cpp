#include "cli/cookie_file_watch.h"

#include <sys/stat.h>

#include <fstream>

#include "web/cookie_jar.h"

namespace corvane::cli {

bool CookieFileWatch::FileState::operator==(const FileState& other) const {
  return device == other.device && inode == other.inode &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
         size == other.size && bytes == other.bytes;
}

CookieFileWatch::CookieFileWatch(std::filesystem::path path, std::chrono::milliseconds settle)
    : path_(std::move(path)),
      settle_(settle),
      taken_(Look()),
      lastSeen_(taken_),
      lastSeenSince_(std::chrono::steady_clock::now()) {}

bool CookieFileWatch::CanWatch(const std::filesystem::path& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<CookieFileWatch::FileState> CookieFileWatch::Look() const {
  struct stat status {};
  // Only a regular file is read: opening a pipe here could wait for its writer.
  if (stat(path_.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  FileState state;
  state.device = status.st_dev;
  state.inode = status.st_ino;
  state.modified = status.st_mtim;
  state.size = status.st_size;
  // The time may not change when the file is rewritten within its resolution; the bytes do.
  std::ifstream in(path_, std::ios::binary);
  state.bytes.resize(web::kMaxCookieFileBytes + 1);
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
