// Whole-file reads and writes of byte strings. A write replaces a regular file in one step (a
// temporary file beside it, synced, then renamed over it), so a crash or a full disk leaves
// either the old file or the new one, never half of one.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::platform {

// The file's bytes, or nothing when it is missing or unreadable.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// The file a write to `path` lands in: symbolic links followed to their end (a link is written
// through, not replaced), the end itself when it does not exist yet. Nothing for a loop.
std::optional<std::filesystem::path> WriteTarget(const std::filesystem::path& path);

// Writes the bytes as the whole file; false when that failed, the old file then untouched.
// A missing or regular file is replaced through a temporary file in its folder (the new file
// gets the old one's permissions); any other file (a device, a pipe), and a file in a folder
// where no file may be created, is written in place.
bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

// WriteWholeFile with a step run after the temporary file is written and synced, just before
// the rename: returning false abandons the write there (tests stand in a failure or a crash).
bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes,
                    const std::function<bool()>& beforeRename);

}  // namespace corvane::platform
