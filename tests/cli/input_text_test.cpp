/*
 * Tests the helpers that turn a keywords file into keywords. DecodeTextFile takes raw bytes and a
 * description of the file and returns CP936 text, whether the bytes were UTF-8 (with or without a
 * byte-order mark) or already CP936. It throws BadInput that quotes the description and the
 * offending line. KeywordLines, TrimBlanks and WithoutFinalLineBreak then work on that CP936 text,
 * so expected values are built with Utf8ToCp936 rather than written as bytes.
 */
#include "cli/input_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "text/charset.h"

namespace corvane::cli {
namespace {

using ::testing::HasSubstr;
using text::Utf8ToCp936;

TEST(DecodeTextFile, TakesEitherEncodingAsTheEditorWroteIt) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string cp936;
  };
  const std::vector<Case> cases = {
      {"UTF-8", "连衣裙\r\nT恤\n", Utf8ToCp936("连衣裙\r\nT恤\n")},
      {"UTF-8 with byte-order mark", "\xEF\xBB\xBF连衣裙", Utf8ToCp936("连衣裙")},
      {"CP936", Utf8ToCp936("连衣裙\nT恤"), Utf8ToCp936("连衣裙\nT恤")},
      {"ASCII with tabs", "a\tb\r\n", "a\tb\r\n"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    // The description only ever appears in error messages, so here, where every case decodes, it
    // has no effect on the result.
    EXPECT_EQ(DecodeTextFile(c.bytes, "the file"), c.cp936) << c.name;
  }
}

TEST(DecodeTextFile, RefusesWhatIsNoTextNamingTheLine) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  const std::string cp936 = Utf8ToCp936("连衣裙");
  const std::vector<Case> cases = {
      // One Latin-1 line among UTF-8 lines must not turn the whole file into CP936 mojibake.
      {"one bad line in UTF-8", "连衣裙\nT恤\ncaf\xE9\xFF\n手机壳\n", "line 3 is not valid UTF-8"},
      {"one bad line in CP936", cp936 + "\n" + cp936 + "\n\x80\xFF\n", "line 3 is not valid CP936"},
      {"marked UTF-8 that is not",
       "\xEF\xBB\xBF"
       "ok\n" +
           cp936,
       "line 2 is not valid UTF-8"},
      {"NUL byte", std::string("abc\ndef\0ghi", 11), "not a text file (line 2"},
      {"escape sequence", "abc\x1b[2J", "not a text file (line 1"},
  };
  for (const Case& c : cases) {
    try {
      DecodeTextFile(c.bytes, "the keywords file \"k.txt\"");
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const BadInput& problem) {
      EXPECT_THAT(problem.what(), HasSubstr("the keywords file \"k.txt\"")) << c.name;
      EXPECT_THAT(problem.what(), HasSubstr(c.message)) << c.name;
    }
  }
}

TEST(KeywordLines, TrimsEachLineAndSkipsBlankOnes) {
  // Full-width spaces (A1 A1 in CP936) count as blanks just like ASCII spaces and tabs, and CRLF
  // endings and empty lines are dropped, leaving three keywords.
  const std::string text = Utf8ToCp936("连衣裙\r\n\r\n  手机壳\t\n　\n　T恤　 \n\n");
  EXPECT_EQ(
      KeywordLines(text),
      (std::vector<std::string>{Utf8ToCp936("连衣裙"), Utf8ToCp936("手机壳"), Utf8ToCp936("T恤")}));
  // A trail byte of A1 before a final A1 is no full-width space: the character stays whole.
  const std::string lastCharacterEndsInA1 = "\xB0\xA1\xA1";  // 啊 + a stray lead byte
  EXPECT_EQ(TrimBlanks(lastCharacterEndsInA1), lastCharacterEndsInA1);
}

TEST(WithoutFinalLineBreak, DropsOnlyOne) {
  EXPECT_EQ(WithoutFinalLineBreak("a|b\r\n"), "a|b");
  EXPECT_EQ(WithoutFinalLineBreak("a|b\n\n"), "a|b\n");
  EXPECT_EQ(WithoutFinalLineBreak("a|b"), "a|b");
}

}  // namespace
}  // namespace corvane::cli
