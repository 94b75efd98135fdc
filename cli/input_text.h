// The collector's text inputs (keywords, cookies, filter keywords), from files or standard
// input, in whichever encoding the user's editor wrote: turned into the program's CP936 text,
// or refused with a message that names the file and the line.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::cli {

// A problem with what the user gave us: reported in one line, exit code 2.
struct BadInput : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A byte-order mark means UTF-8, and so does valid UTF-8; otherwise valid CP936 is taken as
// it stands. Throws BadInput naming `what` (e.g. "the keywords file \"k.txt\"") when the bytes
// are neither, or when they hold a NUL or a control character other than tab, CR and LF.
std::string DecodeTextFile(std::string_view bytes, const std::string& what);

// True when every byte sequence is a CP936 character.
bool IsValidCp936(std::string_view bytes);

// The keywords of a keywords file's CP936 text: one per line (LF or CR LF), trimmed of blanks
// (spaces, tabs, full-width spaces); blank lines are skipped.
std::vector<std::string> KeywordLines(std::string_view cp936);

// Trimmed of blanks like a keywords file's line.
std::string_view TrimBlanks(std::string_view cp936);

// One line break at the very end is dropped: editors add it, and it is no part of the last
// keyword.
std::string WithoutFinalLineBreak(std::string text);

}  // namespace corvane::cli
