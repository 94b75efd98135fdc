// Noticing that the user saved fresh cookies into the cookie file while a run waits for them.
// The file is looked at when the caller polls (its wait loop's tick): its time, size and
// bytes make up its state, and a change counts once the new state has stayed the
// same for a while, so a file that an editor is still writing is not read halfway. Main
// thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace corvane::cli {

class CookieFileWatch {
 public:
  // Takes the file's present state as the one whose cookies the run already has. A new state
  // counts once it has been seen unchanged for `settle`.
  CookieFileWatch(std::filesystem::path path, std::chrono::milliseconds settle);

  // True when the file is a regular file whose state differs from the one taken last and
  // has stayed the same for the settle time. A missing file never counts.
  bool ChangedAndSettled();

  // The state seen at the latest poll becomes the one taken: whatever its cookies were worth,
  // only a later change counts again.
  void Take();

  // Whether the file is a regular file, which can be watched (a pipe or a device cannot).
  static bool CanWatch(const std::filesystem::path& path);

 private:
  struct FileState {
    std::filesystem::file_time_type modified{};
    std::uintmax_t size = 0;
    std::string bytes;  // up to the cookie file's cap and one byte more
    bool operator==(const FileState& other) const = default;
  };
  std::optional<FileState> Look() const;

  const std::filesystem::path path_;
  const std::chrono::milliseconds settle_;
  std::optional<FileState> taken_;
  std::optional<FileState> lastSeen_;
  std::chrono::steady_clock::time_point lastSeenSince_;
};

}  // namespace corvane::cli
