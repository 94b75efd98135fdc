// The collector's promotion options: their refusals, --columns in the rows and the CSV, and a
// whole run on the sandbox that keeps the items with a coupon, converts them with the
// publisher's ad zone and writes the texts to post.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/collector.h"
#include "cli/options.h"
#include "platform/files.h"
#include "platform/http_transport.h"
#include "sim/sandbox_server.h"
#include "state/result_columns.h"
#include "support/command_line_refusal.h"
#include "support/temp_dir.h"
#include "text/charset.h"

namespace corvane::cli {
namespace {

// The sandbox's signed-in publisher ("corvane") and one of its two ad zones.
constexpr const char* kSandboxPid = "mm_805640888_9718417_179533999";

TEST(PromotionOptions, RefusalsAndWhatIsRead) {
  // The refusals cover options that need one another: --promote needs --pid, --promo-file needs
  // --promote, and --promo-template needs --promo-file. --pid needs three parts after mm_
  // ("mm_1_2" is refused, "mm_1_2_3" passes), and --promo-file refuses "-" because standard output
  // carries the rows.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--sandbox", "--pid", "mm_1_2", "k"}, "--pid takes mm_MEMBER_SITE_ADZONE, not \"mm_1_2\""},
      {{"--sandbox", "--promote", "k"}, "--promote needs --pid"},
      {{"--sandbox", "--resume", "--with-coupon"},
       "--resume continues with the kept run's keywords and filters: give none"},
      {{"--sandbox", "--pid", "mm_1_2_3", "--promo-file", "t.txt", "k"},
       "--promo-file needs --promote"},
      {{"--sandbox", "--pid", "mm_1_2_3", "--promote", "--promo-template", "t", "k"},
       "--promo-template needs --promo-file"},
      {{"--sandbox", "--pid", "mm_1_2_3", "--promote", "--promo-file", "-", "k"},
       "--promo-file needs a file name: the rows go to standard output"},
      {{"--sandbox", "--columns", "shop,bogus", "k"},
       "--columns takes names of columns, comma-separated (see --help), not \"shop,bogus\""},
      {{"--sandbox", "--columns", "", "k"},
       "--columns takes names of columns, comma-separated (see --help), not \"\""},
      {{"--sandbox", "--columns", "sequence", "k"},
       "--columns takes names of columns, comma-separated (see --help), not \"sequence\""},
  };
  for (const auto& [arguments, message] : cases) {
    EXPECT_EQ(Refusal(arguments), message) << ::testing::PrintToString(arguments);
  }
  // The default columns are always there; a named one is added once, in the order given.
  const CollectorOptions options = ParseCommandLine(
      {"--sandbox", "--columns", "taoToken,title,shop,taoToken", "--with-coupon", "k"});
  // The defaults 0 to 7 come first. taoToken is added once although it is named twice, title adds
  // nothing because it is already a default, and shop follows in the order given.
  EXPECT_EQ(OutputColumns(options),
            (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, state::kColumnTaoToken,
                              state::FindResultColumn("shop")}));
  EXPECT_TRUE(options.withCoupon);
  EXPECT_EQ(OutputColumns(ParseCommandLine({"--sandbox", "k"})),
            (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// The exit code and the two captured streams of one in-process run.
struct Result {
  int exitCode;
  std::string out, err;
};

// The collector runs in this process with output and error going to string streams. Standard input
// is an empty stream, so any read from it meets end of stream at once.
Result Collect(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  std::istringstream in;
  CollectorIo io(out, err, &in);
  const int code = RunCollector(ParseCommandLine(args), io);
  return {code, out.str(), err.str()};
}

// Empty pieces are kept: "a\n" gives {"a", ""} and "" gives {""}. The tests rely on this to check
// the final newline and to find the second-to-last line.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> pieces(1);
  for (const char c : text) {
    if (c == separator) {
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  return pieces;
}

TEST(PromotionCollector, CouponItemsConvertedIntoRowsCsvAndTexts) {
  testing::TempDir dir;
  const std::string texts = (dir.Path() / "texts.txt").string();
  const std::string csv = (dir.Path() / "rows.csv").string();
  // The placeholders stand for title, coupon amount and promotion link. The test rebuilds each
  // expected line from cells 1, 8 and 9.
  platform::WriteWholeFile(dir.Path() / "template.txt", "{标题}|{券额}|{推广链接}|🔥\n");
  const Result result = Collect({"--sandbox",
                                 "--program-dir",
                                 dir.Path().string(),
                                 "--filter",
                                 "",
                                 "--pages",
                                 "1",
                                 "--with-coupon",
                                 "--pid",
                                 kSandboxPid,
                                 "--promote",
                                 "--promo-file",
                                 texts,
                                 "--promo-template",
                                 (dir.Path() / "template.txt").string(),
                                 "--columns",
                                 "couponAmount,promotionLink",
                                 "--csv",
                                 csv,
                                 "连衣裙"});
  // The sandbox gives no link for a few items: they are named, and the exit says so.
  EXPECT_EQ(result.exitCode, 3) << result.err;
  // Because the error text ends in a newline, the last piece is empty and the summary of
  // unconverted rows is the second-to-last.
  const std::vector<std::string> errLines = Split(result.err, '\n');
  ASSERT_GE(errLines.size(), 2u);
  EXPECT_NE(errLines[errLines.size() - 2].find("rows were not converted (no link or no answer)"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("推广链接生成完成：成功"), std::string::npos);

  // Every row has a coupon; a converted one carries a link with the ad zone.
  std::vector<std::string> lines = Split(result.out, '\n');
  // An empty last piece proves the rows end in a newline; it is dropped before the rows are
  // counted.
  ASSERT_TRUE(lines.back().empty());
  lines.pop_back();
  ASSERT_GE(lines.size(), 20u);
  std::string expectedTexts;
  int converted = 0;
  for (const std::string& line : lines) {
    const std::vector<std::string> cells = Split(line, '\t');
    // Ten cells: the eight defaults, then couponAmount at index 8 and promotionLink at 9, in
    // --columns order.
    ASSERT_EQ(cells.size(), 10u) << line;
    // --with-coupon leaves only rows whose coupon amount is above zero.
    EXPECT_GT(std::stod(cells[8]), 0) << line;
    // An empty link cell marks a row that was not converted; it gets no line in the text file.
    if (cells[9].empty()) continue;
    ++converted;
    EXPECT_TRUE(cells[9].starts_with("https://s.click.sandbox.localhost/")) << line;
    expectedTexts += cells[1] + "|" + cells[8] + "|" + cells[9] + "|🔥\n";
  }
  // Most rows but not all must be converted, which matches exit 3 and the summary line above.
  EXPECT_GT(converted, static_cast<int>(lines.size()) / 2);
  EXPECT_LT(converted, static_cast<int>(lines.size()));
  // The text file holds one filled template per converted row, in row order, and nothing for the
  // others.
  EXPECT_EQ(platform::ReadWholeFile(texts), expectedTexts);
  const std::string table = platform::ReadWholeFile(csv).value_or("");
  // rfind with position 0 matches only at the start. The CSV must therefore begin with a UTF-8
  // byte-order mark and this header ending in CRLF: the default column titles, then coupon amount
  // and promotion link.
  EXPECT_EQ(table.rfind("\xEF\xBB\xBF序号,商品标题,30天推广量,30天支出佣金,单价,佣金,佣金比率,链接,"
                        "券额,推广链接\r\n",
                        0),
            0u);
}

TEST(PromotionCollector, AnAdZoneThatIsNotThePublishersConvertsNothing) {
  testing::TempDir dir;
  const Result result =
      Collect({"--sandbox", "--program-dir", dir.Path().string(), "--filter", "", "--pages", "1",
               "--pid", "mm_1_2_3", "--promote", "--quiet", "连衣裙"});
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_NE(result.err.find("40 of 40 rows were not converted"), std::string::npos) << result.err;
}

// A text file that cannot be written is named, and outweighs the failed pages of the run (as
// the run's own outputs do): the last line says so and the exit is 1.
TEST(PromotionCollector, AnUnwritableTextFileIsNamedAfterFailedPages) {
  testing::TempDir dir;
  sim::SandboxServer sandbox;
  sandbox.Start();
  const sim::SandboxServer::Session session = sandbox.CreateSession();
  // Every second request answers 500, and with --retries 0 one of the two pages is expected to
  // fail.
  sandbox.SetFaults({.failStatus = 500, .faultEvery = 2});
  const Result result = Collect(
      {"--cookies", session.cookies, "--publisher-host", sandbox.PublisherHost(), "--program-dir",
       dir.Path().string(), "--filter", "", "--pages", "2", "--retries", "0", "--pid",
       sandbox.AdZonePids("sandbox").at(0), "--promote", "--promo-file", "/dev/full", "连衣裙"});
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.err.find("1 of 2 pages failed"), std::string::npos) << result.err;
  const std::vector<std::string> lines = Split(result.err, '\n');
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2],
            "corvane-cli: writing the promotion text file \"/dev/full\" failed")
      << result.err;
  // Idle connections left by the run are closed before the sandbox goes out of scope at the end of
  // the test.
  platform::CloseIdleConnections();
}

}  // namespace
}  // namespace corvane::cli
