#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

namespace corvane::platform {

namespace fs = std::filesystem;

namespace {

// A descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A device or a pipe cannot be replaced by renaming; it takes the bytes as they come.
bool WriteInPlace(const fs::path& path, std::string_view bytes) {
  Fd out(open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  return out.get() >= 0 && WriteAll(out.get(), bytes) && out.Close();
}

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<fs::path> WriteTarget(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (fs::exists(status)) {
    // A device or a pipe is written where it is ("/dev/stdout" leads to "pipe:[...]", which
    // names nothing in the folder); a regular file is replaced where it really lies.
    if (!fs::is_regular_file(status)) return path;
    fs::path real = fs::canonical(path, error);
    if (error) return std::nullopt;
    return real;
  }
  // Missing: the file the write creates, at the end of any dangling links.
  fs::path target = path;
  // As many links as the system itself follows before it calls it a loop.
  for (int hops = 0; hops < 40; ++hops) {
    if (!fs::is_symlink(fs::symlink_status(target, error))) return target;
    const fs::path next = fs::read_symlink(target, error);
    if (error) return std::nullopt;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return std::nullopt;
}

bool WriteWholeFile(const fs::path& path, std::string_view bytes) {
  return WriteWholeFile(path, bytes, {});
}

bool WriteWholeFile(const fs::path& path, std::string_view bytes,
                    const std::function<bool()>& beforeRename) {
  const std::optional<fs::path> target = WriteTarget(path);
  if (!target) return false;
  struct stat old {};
  const bool exists = stat(target->c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return WriteInPlace(*target, bytes);

  const fs::path folder = target->has_parent_path() ? target->parent_path() : fs::path(".");
  std::string pattern = (folder / ("." + target->filename().string() + ".XXXXXX")).string();
  Fd temporary(mkstemp(pattern.data()));
  // A writable file in a folder where we may not create one can still be written, in place.
  if (temporary.get() < 0) return exists && errno == EACCES && WriteInPlace(*target, bytes);
  const fs::path temporaryPath = pattern;
  // The new file is what an ordinary create would have made, or keeps the old file's mode.
  const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
  const bool written = fchmod(temporary.get(), mode) == 0 && WriteAll(temporary.get(), bytes) &&
                       fsync(temporary.get()) == 0 && temporary.Close();
  if (!written || (beforeRename && !beforeRename()) ||
      rename(temporaryPath.c_str(), target->c_str()) != 0) {
    unlink(temporaryPath.c_str());
    return false;
  }
  // The rename itself lasts once the folder is synced too.
  Fd directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) fsync(directory.get());
  return true;
}

}  // namespace corvane::platform
