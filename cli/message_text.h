// How the collector names things in its one-line messages on stderr (UTF-8): file names and
// user texts made printable, counted nouns, signal names, and the message before an exit.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

namespace corvane::cli {

// Control characters and bytes that are not UTF-8 escaped as \xHH.
std::string Printable(const std::string& bytes);

// A path in double quotes, made printable.
std::string Quoted(const std::filesystem::path& path);

// "1 row", "2 rows".
std::string Counted(int count, const char* noun);

// "SIGINT", "SIGTERM", or the number.
std::string SignalName(int signal);

// Writes "corvane-cli: WHY" as the last line and returns `exitCode`.
int ExitWith(std::ostream& err, const std::string& why, int exitCode);

}  // namespace corvane::cli
