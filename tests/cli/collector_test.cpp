/*
 * Tests the collector's command-line parsing, its cell and terminal text cleaning, and whole runs
 * of RunCollector. The runs happen in-process through Collect, which swaps string streams in for
 * the standard streams, against the sandbox or a local sim::SandboxServer. TsvRows and SplitBytes
 * take the captured tab-separated output apart into rows and cells. The CollectorTest fixture
 * gives each test a fresh temporary directory, used as the program directory and for output files.
 * Tests that start their own SandboxServer read its search request count afterwards to show that
 * refusals and failed downloads happen before any search is sent.
 */
#include "cli/collector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <sstream>

#include "cli/options.h"
#include "cli/output.h"
#include "platform/files.h"
#include "platform/http_transport.h"
#include "sim/sandbox_server.h"
#include "support/temp_dir.h"
#include "text/charset.h"
#include "text/cp936.h"

namespace corvane::cli {
namespace {

using text::Utf8ToCp936;

// Copies a brace list of C strings into the vector of strings that ParseCommandLine takes.
std::vector<std::string> Args(std::initializer_list<const char*> list) {
  return std::vector<std::string>(list.begin(), list.end());
}

TEST(ParseCommandLine, AcceptsTheDocumentedForms) {
  // Several forms at once: "--pages=" gives an empty value, and the numeric options keep their
  // text as given. Everything after "--" is a keyword, even when it looks like an option.
  const CollectorOptions options = ParseCommandLine(
      Args({"--sandbox", "--pages=", "--min-rate", "5", "--scope", "tmall", "--shop-level", "20",
            "--filter", "a|b", "--links", "out.txt", "连衣裙", "--", "--odd"}));
  // A host with a port is accepted outside sandbox mode once cookies are given.
  EXPECT_EQ(ParseCommandLine(Args({"--cookies", "a=1", "--publisher-host", "127.0.0.1:8080", "k"}))
                .publisherHost,
            "127.0.0.1:8080");
  EXPECT_TRUE(options.sandbox);
  // An empty value is a valid setting for a number option, unlike an empty file name, which the
  // next test refuses.
  EXPECT_EQ(options.pages, "");
  EXPECT_EQ(options.minRate, "5");
  EXPECT_EQ(options.scope, 2);
  EXPECT_EQ(options.shopLevel, 20);
  EXPECT_EQ(options.filter, "a|b");
  EXPECT_EQ(options.keywords, (std::vector<std::string>{"连衣裙", "--odd"}));
  // A price option that never appears stays unset rather than empty.
  EXPECT_FALSE(options.maxPrice.has_value());
  EXPECT_TRUE(ParseCommandLine(Args({"--help"})).help);
  EXPECT_TRUE(ParseCommandLine(Args({"-h"})).help);
  EXPECT_TRUE(ParseCommandLine(Args({"--version"})).version);
  const CollectorOptions numbers =
      ParseCommandLine(Args({"--sandbox", "--min-rate", "2.5", "--max-price", ".5", "--min-price",
                             "0", "--min-sales", "", "--stall-timeout", "0.5", "-", "k"}));
  EXPECT_EQ(numbers.minRate, "2.5");
  EXPECT_EQ(numbers.maxPrice, ".5");
  EXPECT_EQ(numbers.minSales, "");
  EXPECT_EQ(numbers.stallTimeoutSeconds, 0.5);
  EXPECT_EQ(numbers.keywords, (std::vector<std::string>{"-", "k"}));
}

TEST(ParseCommandLine, RefusesBadOptions) {
  // Each list must make ParseCommandLine throw std::invalid_argument. The shop level accepts 1
  // through 20, so 0, 21 and "3x" all fail. Sandbox mode excludes cookies and a publisher host,
  // and without sandbox mode cookies are required. Keywords come either from arguments or from a
  // file, never both. Only one of the two filter options may be given.
  const std::vector<std::vector<std::string>> cases = {
      Args({"--sandbox", "--bogus", "k"}),
      Args({"--sandbox", "-x", "k"}),
      Args({"--sandbox", "k", "--pages"}),
      Args({"--sandbox", "--scope", "world", "k"}),
      Args({"--sandbox", "--shop-level", "0", "k"}),
      Args({"--sandbox", "--shop-level", "21", "k"}),
      Args({"--sandbox", "--shop-level", "3x", "k"}),
      Args({"--sandbox"}),
      Args({"--sandbox", "--keywords-file", "f", "k"}),
      Args({"--sandbox", "--filter", "a", "--filter-file", "f", "k"}),
      Args({"k"}),
      Args({"--sandbox", "--cookies", "a=1", "k"}),
      Args({"--sandbox", "--publisher-host", "h", "k"}),
      Args({"--sandbox=1", "k"}),
      Args({"--cookies", "a=1", "--publisher-host", "http://pub.example.com", "k"}),
      Args({"--cookies", "a=1", "--publisher-host", "pub.example.com:0", "k"}),
      Args({"--cookies", "a=1", "--publisher-host", "pub example", "k"}),
      // Numbers are empty or a number, nothing read halfway.
      Args({"--sandbox", "--pages", "abc", "k"}),
      Args({"--sandbox", "--pages", "0", "k"}),
      Args({"--sandbox", "--pages", "3x", "k"}),
      Args({"--sandbox", "--pages", "-2", "k"}),
      Args({"--sandbox", "--min-sales", "5.5", "k"}),
      Args({"--sandbox", "--min-rate", "abc", "k"}),
      Args({"--sandbox", "--max-price", "2,5", "k"}),
      Args({"--sandbox", "--min-price", ".", "k"}),
      Args({"--sandbox", "--stall-timeout", "0", "k"}),
      // Files: no empty names, one standard input.
      Args({"--sandbox", "--csv", "", "k"}),
      Args({"--sandbox", "--links=", "k"}),
      Args({"--cookie-file", "-", "--keywords-file", "-"}),
      Args({"--sandbox", "--fetch-filter-list", "--filter", "a", "k"}),
  };
  // PrintToString puts the refused arguments in the failure message, which tells the cases apart.
  for (const auto& args : cases) {
    EXPECT_THROW(ParseCommandLine(args), std::invalid_argument) << ::testing::PrintToString(args);
  }
}

TEST(Output, TabSeparatedCellsNeverBreakALineNorReachTheTerminalRaw) {
  // Tabs and line-break characters inside a cell become single spaces, so "c\r\nd" turns into "c
  // d". The CP936 bytes of the second row come out as UTF-8.
  const Rows rows = {{"1", "a\tb", "c\r\nd"}, {"2", Utf8ToCp936("连衣裙"), ""}};
  EXPECT_EQ(TabSeparatedText(rows), "1\ta b\tc  d\n2\t连衣裙\t\n");
  const struct {
    std::string cell, shown;
  } cases[] = {
      {"\x1b]0;owned\x07title", " ]0;owned title"},  // sets the terminal's title
      {"\x1b[2J\x1b[H", " [2J [H"},                  // clears the screen
      {std::string("a\0b", 3), "a b"},
      {"a\x7f\x08"
       "b",
       "a  b"},
      {Utf8ToCp936("€连衣裙"), "€连衣裙"},  // 0x80 is a character in CP936
  };
  // Each case is a single one-cell row, so the expected text is the cleaned cell plus one newline.
  for (const auto& c : cases) {
    EXPECT_EQ(TabSeparatedText({{c.cell}}), c.shown + "\n") << c.shown;
  }
}

// TerminalText works on UTF-8 text. A two-byte C1 control such as U+0085 becomes one space, so its
// replacement is shorter than the original bytes.
TEST(Output, TerminalTextMakesEveryControlCharacterASpace) {
  const struct {
    std::string utf8, shown;
  } cases[] = {
      {"\u0085next\u009b31m", " next 31m"},          // C1: NEL and CSI
      {"\u00a0\u00e9\u0100", "\u00a0\u00e9\u0100"},  // the neighbours stay
      {"\x1b\x07\t\r\n\x7f", "      "},
      {"连衣裙\xC2", "连衣裙\xC2"},  // a cut sequence is left alone
  };
  // A tab, a carriage return and a line feed count as control characters here as well, so six
  // controls give six spaces.
  for (const auto& c : cases) EXPECT_EQ(TerminalText(c.utf8), c.shown) << c.shown;
}

// The exit code of one in-process run and everything it wrote to the two output streams.
struct Result {
  int exitCode;
  std::string out, err;
};

// Parses first and then runs, so an std::invalid_argument thrown by ParseCommandLine leaves
// Collect uncaught. Tests that expect a refusal call ParseCommandLine directly.
Result Collect(const std::vector<std::string>& args, const std::string& standardInput = {}) {
  std::ostringstream out, err;
  std::istringstream in(standardInput);
  // Standard input is the given string, empty by default. With the default, "--keywords-file -"
  // sees an input that holds no keyword.
  CollectorIo io(out, err, &in);
  const int code = RunCollector(ParseCommandLine(args), io);
  return {code, out.str(), err.str()};
}

// Byte-wise split for UTF-8 output (the CP936 split would step over UTF-8 bytes as pairs).
std::vector<std::string> SplitBytes(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text) {
    if (c == separator) {
      pieces.push_back(std::move(piece));
      piece.clear();
    } else {
      piece += c;
    }
  }
  // A trailing separator leaves no empty last piece, but separators inside the text keep their
  // empty pieces. "a\n\nb\n" gives "a", "" and "b".
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

std::vector<std::vector<std::string>> TsvRows(const std::string& tsv) {
  std::vector<std::vector<std::string>> rows;
  // The added tab keeps a trailing empty cell: the line "2\tx\t" becomes "2\tx\t\t" and splits
  // into "2", "x" and "".
  for (const auto& line : SplitBytes(tsv, '\n')) rows.push_back(SplitBytes(line + "\t", '\t'));
  return rows;
}

// Each test gets a new temporary directory, used as the program directory and as the home of its
// input and output files.
class CollectorTest : public ::testing::Test {
 protected:
  std::string Dir() const { return dir.Path().string(); }
  std::string InDir(const char* name) const { return (dir.Path() / name).string(); }
  testing::TempDir dir;
};

TEST_F(CollectorTest, CollectsFromTheSandboxAndWritesEveryOutput) {
  // "--filter" with an empty value turns filtering off, so no filter keyword file in the program
  // directory can remove rows.
  const Result result = Collect({"--sandbox", "--program-dir", Dir(), "--filter", "", "--links",
                                 InDir("links.txt"), "--csv", InDir("rows.csv"), "连衣裙", "T恤"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const auto rows = TsvRows(result.out);
  ASSERT_GT(rows.size(), 40u);
  std::string expectedLinks;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Every row has eight cells. The first is the 1-based row number and the eighth is the row's
    // link.
    ASSERT_EQ(rows[r].size(), 8u) << "row " << r;
    EXPECT_EQ(rows[r][0], std::to_string(r + 1));
    EXPECT_EQ(rows[r][1].find("<span"), std::string::npos);
    // The links file is expected in CP936, with the link of each row followed by CRLF.
    expectedLinks += Utf8ToCp936(rows[r][7]) + "\r\n";
  }
  EXPECT_EQ(platform::ReadWholeFile(InDir("links.txt")), expectedLinks);

  const std::string csv = platform::ReadWholeFile(InDir("rows.csv")).value_or("");
  // The CSV begins with a UTF-8 byte order mark and the heading line; rfind at position 0 tests
  // for a prefix.
  EXPECT_EQ(
      csv.rfind("\xEF\xBB\xBF序号,商品标题,30天推广量,30天支出佣金,单价,佣金,佣金比率,链接\r\n", 0),
      0u);
  // With CRLF line ends, splitting at '\n' gives one piece per line: the heading plus one per row.
  EXPECT_EQ(SplitBytes(csv, '\n').size(), rows.size() + 1);

  EXPECT_NE(result.err.find("正在采集[联盟采集]任务的第[2]个关键词：T恤"), std::string::npos);
  EXPECT_NE(result.err.find("全部关键词采集完成！"), std::string::npos);
  // The keywords of a run are saved in the program directory in CP936, joined by CRLF, with no
  // line break after the last.
  EXPECT_EQ(platform::ReadWholeFile(dir.Path() / "搜索关键词.txt"), Utf8ToCp936("连衣裙\r\nT恤"));
}

TEST_F(CollectorTest, FilterKeywordsKeepTitlesOut) {
  // Without --filter the program directory's filter keyword file is used.
  std::filesystem::create_directories(dir.Path() / "data");
  // The filter file is CP936 text whose keywords are separated by '|'.
  platform::WriteWholeFile(dir.Path() / "data" / "filtration.ini", Utf8ToCp936("纯棉|官方"));
  const Result filtered = Collect({"--sandbox", "--quiet", "--program-dir", Dir(), "连衣裙"});
  const Result unfiltered =
      Collect({"--sandbox", "--quiet", "--program-dir", Dir(), "--filter=", "连衣裙"});
  ASSERT_EQ(filtered.exitCode, 0);
  ASSERT_EQ(unfiltered.exitCode, 0);
  // With --quiet nothing goes to the error stream on success.
  EXPECT_TRUE(filtered.err.empty());
  EXPECT_LT(TsvRows(filtered.out).size(), TsvRows(unfiltered.out).size());
  for (const auto& row : TsvRows(filtered.out)) {
    EXPECT_EQ(row[1].find("纯棉"), std::string::npos);
    EXPECT_EQ(row[1].find("官方"), std::string::npos);
  }
}

TEST_F(CollectorTest, KeywordFilesInEitherEncoding) {
  // Once as UTF-8 and once as CP936, each with mixed line ends. Both must give the same saved
  // keywords, with the final line break dropped.
  for (const std::string& bytes :
       {std::string("连衣裙\r\nT恤\n"), Utf8ToCp936("连衣裙\nT恤\r\n")}) {
    platform::WriteWholeFile(InDir("keywords.txt"), bytes);
    const Result result = Collect({"--sandbox", "--quiet", "--program-dir", Dir(), "--pages", "1",
                                   "--keywords-file", InDir("keywords.txt")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(platform::ReadWholeFile(dir.Path() / "搜索关键词.txt"), Utf8ToCp936("连衣裙\r\nT恤"));
  }
}

// Problems with the inputs and outputs are found before the first request.
TEST_F(CollectorTest, BadInputExitsTwoBeforeAnyRequest) {
  // A sandbox started here, rather than "--sandbox", so the test can read its search request count
  // after the refusals.
  sim::SandboxServer sandbox;
  sandbox.Start();
  const auto session = sandbox.CreateSession();
  const std::string host = sandbox.PublisherHost();
  // The second line is the one the refusal message must name.
  platform::WriteWholeFile(InDir("mixed.txt"), "连衣裙\ncaf\xE9\xFF\n");
  // Content that must be refused as "not a text file" when given as the keywords or the filter
  // file.
  platform::WriteWholeFile(InDir("binary.txt"), std::string("\x7F"
                                                            "ELF\x02\x01\0\0\x1b",
                                                            9));
  // Only a CRLF, spaces and a tab, so after trimming the file holds no keyword.
  platform::WriteWholeFile(InDir("blank.txt"), "\r\n  \n\t\n");
  platform::WriteWholeFile(InDir("words.txt"), "k\n");
  // A link whose target lies in a folder that does not exist. The message must name the target
  // path, not the link.
  std::filesystem::create_symlink(InDir("gone/rows.csv"), InDir("dangling.csv"));
  // A link that points to itself, so resolving it never ends.
  std::filesystem::create_symlink("loop.csv", InDir("loop.csv"));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* mentions;
    std::string standardInput = {};
  };
  // Each case must exit with kExitBadInput, write one error line naming the problem, and leave
  // standard output empty. The price cases show that an unset minimum price counts as 30.
  const std::vector<Case> cases = {
      {"missing keywords file", {"--keywords-file", InDir("none.txt")}, "none.txt"},
      {"keywords file is a directory", {"--keywords-file", Dir()}, "is a directory"},
      {"keywords file mixes encodings", {"--keywords-file", InDir("mixed.txt")}, "line 2"},
      {"keywords file is a program", {"--keywords-file", InDir("binary.txt")}, "not a text file"},
      {"keywords file of blank lines", {"--keywords-file", InDir("blank.txt")}, "no keyword"},
      {"empty standard input", {"--keywords-file", "-"}, "standard input holds no keyword"},
      {"blank keyword arguments", {"", "  "}, "blank"},
      {"keyword with a line break", {"a\nb"}, "line break"},
      {"missing filter file", {"--filter-file", InDir("none.txt"), "k"}, "none.txt"},
      {"filter file is a program", {"--filter-file", InDir("binary.txt"), "k"}, "not a text file"},
      {"links folder missing", {"--links", InDir("no/such/links.txt"), "k"}, "links.txt"},
      {"csv is a directory", {"--csv", Dir(), "k"}, "is a directory"},
      {"csv through a dangling link into a missing folder",
       {"--csv", InDir("dangling.csv"), "k"},
       "gone/rows.csv\"): its folder is missing"},
      {"links through a link loop", {"--links", InDir("loop.csv"), "k"}, "loop"},
      {"one file for two outputs",
       {"--csv", InDir("out.txt"), "--links", InDir("./out.txt"), "k"},
       "same output"},
      {"both outputs on stdout", {"--csv", "-", "--links", "-", "k"}, "same output"},
      {"output over an input",
       {"--keywords-file", InDir("words.txt"), "--csv", InDir("words.txt")},
       "is also the keywords file"},
      {"price range holds nothing",
       {"--min-price", "100", "--max-price", "50", "k"},
       "--min-price 100 is above --max-price 50"},
      {"maximum below the default minimum", {"--max-price", "20", "k"}, "30 (the default)"},
      {"program directory missing", {"--program-dir", InDir("nowhere"), "k"}, "nowhere"},
  };
  // The session cookies and host come first, then the case's own arguments. The program directory
  // is added only when the case gives none, so the "program directory missing" case keeps its own.
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--cookies", session.cookies, "--publisher-host", host};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (std::find(c.args.begin(), c.args.end(), "--program-dir") == c.args.end()) {
      args.insert(args.end(), {"--program-dir", Dir()});
    }
    const Result result = Collect(args, c.standardInput);
    EXPECT_EQ(result.exitCode, kExitBadInput) << c.name;
    // Exactly one newline: a refusal is a single line.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << c.name << result.err;
    EXPECT_NE(result.err.find(c.mentions), std::string::npos) << c.name << ": " << result.err;
    EXPECT_TRUE(result.out.empty()) << c.name;
  }
  // The refused two-outputs case must not have created its file, so outputs are checked before
  // anything is opened for writing.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "out.txt"));
  // No case reached the sandbox.
  EXPECT_EQ(sandbox.SearchRequestCount(), 0u);

  // The cookies lack a _tb_token_ entry, and that is refused by name.
  const Result noToken = Collect(
      {"--cookies", "cookie2=x; t=y", "--publisher-host", host, "--program-dir", Dir(), "k"});
  EXPECT_EQ(noToken.exitCode, kExitBadInput);
  EXPECT_NE(noToken.err.find("_tb_token_"), std::string::npos);

  // The token is found wherever its entry stands.
  const std::string reordered = "_tb_token_=" + session.token + ";" + session.cookies;
  // The token entry is placed first, ahead of the session's own cookies, and the run still
  // succeeds.
  const Result ok = Collect({"--cookies", reordered, "--publisher-host", host, "--quiet",
                             "--program-dir", Dir(), "--pages", "1", "k"});
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
  EXPECT_FALSE(ok.out.empty());

  // A cookie file as copied from a browser: a "Cookie:" line, broken over lines.
  const std::size_t split = session.cookies.find("; ");
  // The same cookies as a "Cookie: " header broken after the first entry with CRLF, followed by
  // blank lines.
  platform::WriteWholeFile(InDir("cookies.txt"), "Cookie: " + session.cookies.substr(0, split) +
                                                     ";\r\n" + session.cookies.substr(split + 2) +
                                                     "\n\n");
  const Result fromFile = Collect({"--cookie-file", InDir("cookies.txt"), "--publisher-host", host,
                                   "--quiet", "--program-dir", Dir(), "--pages", "1", "k"});
  EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err;
  // The file and the command-line cookies must give identical rows.
  EXPECT_EQ(fromFile.out, ok.out);
  // Drops pooled connections, so none to this test's sandbox outlives it.
  platform::CloseIdleConnections();
}

// Runs the built program through the shell with standard error joined to standard output, to see
// the real exit status and message of a refusal.
TEST(CollectorProgram, BadOptionsExitTwoWithOneLine) {
  const std::string command =
      std::string(CORVANE_BINARY_DIR) + "/cli/corvane-cli --shop-level 99 k 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  std::array<char, 256> buffer;
  while (fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
  const int status = pclose(pipe);
  // pclose returns a wait status; WEXITSTATUS takes the exit code out of it.
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(output.rfind("corvane-cli: --shop-level", 0), 0u) << output;
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1);
}

}  // namespace
}  // namespace corvane::cli

namespace corvane::cli {
namespace {

// Trailing '\n' characters are skipped; '\r' is not. For "a\nb\n\n", end is 2 and start is 1,
// giving "b". With no '\n' at all, start is npos and the unsigned difference wraps to end + 1,
// which returns the whole text.
std::string LastLine(const std::string& text) {
  const std::size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return {};
  const std::size_t start = text.find_last_of('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

// Every kind of failed page ends in a non-zero exit that names the kinds, and the rows of the
// pages that were answered are all written. Pages are asked once (--retries 0) unless a case
// says otherwise; a page that fails once and is then answered is no failed page.
TEST_F(CollectorTest, FailedPagesExitNonZeroAndSayWhy) {
  // A second server is started only to get a free port, then stopped, so connections to that port
  // fail.
  sim::SandboxServer sandbox;
  sandbox.Start();
  const auto session = sandbox.CreateSession();
  sim::SandboxServer closed;
  closed.Start();
  const std::string closedHost = "127.0.0.1:" + std::to_string(closed.Port());
  closed.Stop();
  struct Case {
    const char* name;
    sim::Faults faults;
    std::string host;
    std::string cookies;
    int exitCode;
    const char* says;
    bool someRows = false;
    std::vector<std::string> more = {};
  };
  const std::string host = sandbox.PublisherHost();
  // Two keywords with "--pages 3", so "2 of 2 pages" means only two pages were counted in each
  // failing case. The last case uses made-up cookies to get kExitNotSignedIn.
  const std::vector<Case> cases = {
      {"all answered", {}, host, session.cookies, kExitFinished, "", true},
      {"HTTP 500",
       {.failStatus = 500},
       host,
       session.cookies,
       kExitPagesFailed,
       "2 of 2 pages failed (2 HTTP status 500);"},
      {"not JSON",
       {.nonJsonBody = true},
       host,
       session.cookies,
       kExitPagesFailed,
       "failed (2 not JSON)"},
      {"reset",
       {.resetConnection = true},
       host,
       session.cookies,
       kExitPagesFailed,
       "failed (2 connection lost)"},
      {"HTTP 503, asked again, still busy",
       {.failStatus = 503},
       host,
       session.cookies,
       kExitPagesFailed,
       "2 of 2 pages failed (2 busy (HTTP status 503))",
       false,
       {"--retries", "2", "--retry-wait", "0.01"}},
      {"every other page 500, asked again",
       {.failStatus = 500, .faultEvery = 2},
       host,
       session.cookies,
       kExitFinished,
       "",
       true,
       {"--retries", "1", "--retry-wait", "0.01"}},
      {"every other page 500",
       {.failStatus = 500, .faultEvery = 2},
       host,
       session.cookies,
       kExitPagesFailed,
       "failed",
       true},
      {"connection refused",
       {},
       closedHost,
       session.cookies,
       kExitPagesFailed,
       "2 of 2 pages failed (2 no connection)"},
      {"stalled answers",
       {.latencyMs = 1500},
       host,
       session.cookies,
       kExitPagesFailed,
       "2 of 2 pages failed (2 stalled)",
       false,
       {"--stall-timeout", "0.2"}},
      // The shortest limit the command line lets through is still a limit.
      {"stalled at the shortest limit",
       {.latencyMs = 1500},
       host,
       session.cookies,
       kExitPagesFailed,
       "2 of 2 pages",
       false,
       {"--stall-timeout", "0.001"}},
      {"session expired",
       {},
       host,
       "cookie2=gone; _tb_token_=gone",
       kExitNotSignedIn,
       "not signed in"},
  };
  for (const Case& c : cases) {
    // One sandbox serves every case, so each case sets its own faults, and an empty set clears the
    // previous ones.
    sandbox.SetFaults(c.faults);
    std::vector<std::string> args = {"--cookies",
                                     c.cookies,
                                     "--publisher-host",
                                     c.host,
                                     "--program-dir",
                                     Dir(),
                                     "--pages",
                                     "3",
                                     "--csv",
                                     InDir("rows.csv"),
                                     "连衣裙",
                                     "T恤"};
    args.insert(args.end(), c.more.begin(), c.more.end());
    // Cases that give their own --retries keep it; every other case is asked once.
    if (std::find(c.more.begin(), c.more.end(), "--retries") == c.more.end()) {
      args.insert(args.end(), {"--retries", "0"});
    }
    const Result result = Collect(args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name << "\n" << result.err;
    EXPECT_THAT(LastLine(result.err), ::testing::HasSubstr(c.says)) << c.name;
    if (c.exitCode == kExitPagesFailed) {
      // The summary line names the same kinds as the last line.
      const std::string last = LastLine(result.err);
      // The failure kinds run from " failed (" up to the ';'. From "2 of 2 pages failed (2 HTTP
      // status 500);" this takes " failed (2 HTTP status 500)". Without a ';', find gives npos and
      // the substring runs to the end of the line.
      const std::size_t kinds = last.find(" failed (");
      ASSERT_NE(kinds, std::string::npos) << c.name;
      const std::string named = last.substr(kinds, last.find(';') - kinds);
      // The text before the last line and its newline must already name the same kinds.
      EXPECT_THAT(result.err.substr(0, result.err.size() - last.size() - 1),
                  ::testing::HasSubstr(named))
          << c.name;
    }
    const auto rows = TsvRows(result.out);
    // Rows appear exactly when the case expects some answered pages.
    EXPECT_EQ(!rows.empty(), c.someRows) << c.name;
    const std::string csv = platform::ReadWholeFile(InDir("rows.csv")).value_or("");
    // The CSV must hold its heading even when nothing was collected, because an absent file reads
    // as "" and splits into zero pieces.
    EXPECT_EQ(SplitBytes(csv, '\n').size(), rows.size() + 1) << c.name;
  }
  // Closes pooled connections before this test's sandbox goes away.
  platform::CloseIdleConnections();
}

// An output that fails at the end (a full disk) is named and exits 1; the other output still
// gets every row.
TEST_F(CollectorTest, AnOutputThatCannotBeWrittenExitsOne) {
  // Each output fails in turn on /dev/full while the other goes to a file. Only the CSV adds a
  // heading line to its row count.
  const struct {
    const char* failing;
    const char* other;
    const char* fileName;
    std::size_t headingLines;
  } cases[] = {{"--csv", "--links", "links.txt", 0}, {"--links", "--csv", "rows.csv", 1}};
  for (const auto& c : cases) {
    const Result result = Collect({"--sandbox", "--program-dir", Dir(), "--filter=", "--pages", "1",
                                   c.failing, "/dev/full", c.other, InDir(c.fileName), "连衣裙"});
    // A write failure exits 1, not with the codes of the failed-pages cases.
    EXPECT_EQ(result.exitCode, 1) << c.failing;
    EXPECT_THAT(LastLine(result.err), ::testing::HasSubstr("\"/dev/full\" failed")) << c.failing;
    const std::string other = platform::ReadWholeFile(InDir(c.fileName)).value_or("");
    EXPECT_EQ(SplitBytes(other, '\n').size(), TsvRows(result.out).size() + c.headingLines)
        << c.failing;
  }
}

// "-" reads an input from standard input and writes an output to standard output, which then
// carries that output instead of the rows.
TEST_F(CollectorTest, DashIsTheStandardStream) {
  // The input starts with a UTF-8 byte order mark and holds a blank line and a keyword padded with
  // spaces. Only the two trimmed keywords are kept.
  const Result tsv = Collect({"--sandbox", "--quiet", "--program-dir", Dir(),
                              "--filter=", "--pages", "1", "--keywords-file", "-"},
                             "\xEF\xBB\xBF连衣裙\n\n  T恤 \n");
  ASSERT_EQ(tsv.exitCode, 0) << tsv.err;
  EXPECT_EQ(platform::ReadWholeFile(dir.Path() / "搜索关键词.txt"), Utf8ToCp936("连衣裙\r\nT恤"));

  const Result csv = Collect({"--sandbox", "--quiet", "--program-dir", Dir(),
                              "--filter=", "--pages", "1", "--csv", "-", "连衣裙", "T恤"});
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  EXPECT_EQ(csv.out.rfind("\xEF\xBB\xBF序号,", 0), 0u);
  // The CSV on standard output has the heading plus as many lines as the first run had rows, for
  // the same keywords and page count.
  EXPECT_EQ(SplitBytes(csv.out, '\n').size(), TsvRows(tsv.out).size() + 1);

  const Result links = Collect({"--sandbox", "--program-dir", Dir(), "--filter-file", "-",
                                "--pages", "1", "--links", "-", "连衣裙", "T恤"},
                               "纯棉\n");
  ASSERT_EQ(links.exitCode, 0) << links.err;
  std::string expected;
  // The expected links are those of the earlier unfiltered run, minus rows whose title holds the
  // filter keyword, in CP936 with CRLF.
  for (const auto& row : TsvRows(tsv.out)) {
    if (row[1].find("纯棉") == std::string::npos) expected += Utf8ToCp936(row[7]) + "\r\n";
  }
  EXPECT_EQ(links.out, expected);
  EXPECT_THAT(LastLine(links.err), ::testing::HasSubstr("links on stdout"));
}

}  // namespace
}  // namespace corvane::cli

namespace corvane::cli {
namespace {

// The window's online fetch, before the run: the list lands in data/filtration.ini and keeps
// its titles out; a list that cannot be fetched stops the collector before any search.
TEST_F(CollectorTest, FetchFilterListFirst) {
  // The fetched list is saved into the data folder, which the test creates first.
  std::filesystem::create_directories(dir.Path() / "data");
  const Result fetched = Collect(
      {"--sandbox", "--program-dir", Dir(), "--fetch-filter-list", "--pages", "1", "连衣裙"});
  ASSERT_EQ(fetched.exitCode, 0) << fetched.err;
  const std::string list =
      platform::ReadWholeFile(dir.Path() / "data" / "filtration.ini").value_or("");
  ASSERT_FALSE(list.empty());
  EXPECT_THAT(fetched.err, ::testing::HasSubstr("获取过滤关键词完成！"));
  for (const auto& row : TsvRows(fetched.out)) {
    // The saved list is CP936 separated by '|', so each keyword is converted before it is looked
    // for in the UTF-8 titles.
    for (const auto& keyword : text::Split(list, "|")) {
      EXPECT_EQ(row[1].find(text::Cp936ToUtf8(keyword)), std::string::npos) << row[1];
    }
  }

  sim::SandboxServer sandbox;
  sandbox.Start();
  sim::SandboxServer closed;
  closed.Start();
  const std::string closedUrl = "http://127.0.0.1:" + std::to_string(closed.Port());
  closed.Stop();
  // The environment variable points the download at a port with no server. It is cleared after the
  // run, so later runs use the usual address.
  setenv("CORVANE_FILTER_LIST_URL", closedUrl.c_str(), 1);
  const Result failed =
      Collect({"--cookies", sandbox.CreateSession().cookies, "--publisher-host",
               sandbox.PublisherHost(), "--program-dir", Dir(), "--fetch-filter-list", "k"});
  unsetenv("CORVANE_FILTER_LIST_URL");
  // A failed download exits 1, not kExitBadInput.
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_THAT(failed.err, ::testing::HasSubstr("downloading the filter keyword list"));
  EXPECT_EQ(sandbox.SearchRequestCount(), 0u);
  // The failed download left the list saved by the first run unchanged.
  EXPECT_EQ(platform::ReadWholeFile(dir.Path() / "data" / "filtration.ini"), list);
}

}  // namespace
}  // namespace corvane::cli
