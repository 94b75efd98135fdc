// Copies share their tree; sub-documents behave as copies made through JSON text, whichever
// side changes first.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "json/json_document.h"
#include "json/parsed.h"
#include "support/serialising_document.h"

namespace corvane::json {
namespace {

using testing::Parsed;

// Copies of a document share one tree, so a write through either shows in the other. Parse gives
// the parsed copy a tree of its own and ends the sharing: `second` never sees "z", `first` never
// sees "y", and `second` keeps "x" and "list" from before.
TEST(JsonDocumentCopy, SharesChangesUntilEitherIsParsedAgain) {
  JsonDocument first = Parsed("{}");
  JsonDocument second = first;
  second.SetText("x", "1");
  EXPECT_EQ(first.GetText("x"), "1");
  first.AppendToArray("v", "list");
  EXPECT_EQ(second.GetJson("list"), "[\"v\"]");

  first.Parse("{\"z\":1}");
  EXPECT_EQ(second.GetText("z"), "");
  second.SetText("y", "2");
  EXPECT_FALSE(first.Exists("y"));
  EXPECT_EQ(second.ToJson(), "{\"x\":\"1\",\"list\":[\"v\"],\"y\":\"2\"}");
}

// ResetEngine leaves the called copy holding an empty object and ReleaseEngine leaves it with
// nothing to write, so its ToJson is empty. Neither touches the other copies: `second` keeps
// {"a":1}, and `third`, copied before the release, can still be written.
TEST(JsonDocumentCopy, ResetAndReleaseAffectOnlyOneCopy) {
  JsonDocument first = Parsed("{\"a\":1}");
  JsonDocument second = first;
  first.ResetEngine();
  EXPECT_EQ(first.ToJson(), "{}");
  EXPECT_EQ(second.ToJson(), "{\"a\":1}");
  JsonDocument third = second;
  second.ReleaseEngine();
  EXPECT_EQ(second.ToJson(), "");
  third.SetText("b", "2");
  EXPECT_EQ(third.ToJson(), "{\"a\":1,\"b\":\"2\"}");
}

class AnswerFixture : public ::testing::Test {
 protected:
  // zkPrice is written 5.50 here, so the tests below show that numbers read back in their shortest
  // form, "5.5".
  JsonDocument answer = Parsed(
      "{\"data\":{\"pageList\":[{\"title\":\"a\",\"zkPrice\":5.50},{\"title\":\"b\"}],"
      "\"paginator\":{\"pages\":3}}}");
};

// The independence holds both ways. `item` and `data` keep "a" after the parent writes, and writes
// through `item` or `data` never reach `answer`, whose pageList[1] title stays "b".
TEST_F(AnswerFixture, SubDocumentsAreIndependentOfTheirParent) {
  JsonDocument data = answer.GetObject("data");
  JsonDocument item = data.GetObject("pageList").GetArrayItem(0);
  ASSERT_EQ(item.GetText("title"), "a");
  ASSERT_EQ(item.GetText("zkPrice"), "5.5");

  answer.SetText("data.pageList[0].title", "parent");
  answer.SetText("data.added", "parent");
  EXPECT_EQ(item.GetText("title"), "a");
  EXPECT_FALSE(data.Exists("added"));

  item.SetText("title", "item");
  data.SetText("pageList[1].title", "data");
  EXPECT_EQ(answer.GetText("data.pageList[0].title"), "parent");
  EXPECT_EQ(answer.GetText("data.pageList[1].title"), "b");
  // Even `data`, the parent of `item`, still reads "a": the write through `item` at the line above
  // stays in `item` alone.
  EXPECT_EQ(data.GetText("pageList[0].title"), "a");
  EXPECT_EQ(item.ToJson(), "{\"title\":\"item\",\"zkPrice\":5.5}");
}

// `data` appends its own third element and sets pages to 9, while `answer` keeps 2 elements and
// pages 3.
TEST_F(AnswerFixture, SubDocumentChangedFirstLeavesItsParentAlone) {
  JsonDocument data = answer.GetObject("data");
  data.AppendToArray("{\"title\":\"c\"}", "pageList", true);
  data.SetNumber("paginator.pages", 9);
  EXPECT_EQ(answer.GetArrayLength("data.pageList"), 2);
  EXPECT_EQ(answer.GetNumber("data.paginator.pages"), 3);
  EXPECT_EQ(data.GetArrayLength("pageList"), 3);
}

// A copy of a sub-document shares that sub-document's tree, not the parent's, so "changed" shows
// in `copy` but not in `answer`.
TEST_F(AnswerFixture, CopiesOfASubDocumentShareItsChanges) {
  JsonDocument item = answer.GetArrayItem(1, "data.pageList");
  JsonDocument copy = item;
  item.SetText("title", "changed");
  EXPECT_EQ(copy.GetText("title"), "changed");
  EXPECT_EQ(answer.GetText("data.pageList[1].title"), "b");
}

// A path that addresses nothing, an index past the end (5 of 2) or a document with no tree gives
// an empty document. Chained reads on it stay empty too, with length 0.
TEST_F(AnswerFixture, ReadingOutsideTheAnswerGivesEmptyDocuments) {
  const JsonDocument missing = answer.GetObject("data.missing");
  EXPECT_EQ(missing.ToJson(), "");
  EXPECT_EQ(missing.GetArrayLength(), 0);
  EXPECT_EQ(missing.GetText("title"), "");
  EXPECT_EQ(missing.GetObject("pageList").GetArrayItem(0).GetText("title"), "");
  EXPECT_EQ(answer.GetArrayItem(5, "data.pageList").ToJson(), "");
  EXPECT_EQ(answer.GetArrayItem(0, "data.missing").ToJson(), "");
  EXPECT_EQ(JsonDocument().GetObject("data").ToJson(), "");
}

TEST_F(AnswerFixture, AnEmptySubDocumentCanStillBeWritten) {
  // Unlike a new document, a sub-document has a tree of its own, with an undefined root.
  JsonDocument missing = answer.GetObject("");
  missing.AppendToArray("x");
  EXPECT_EQ(missing.ToJson(), "[\"x\"]");
  JsonDocument fresh;
  fresh.AppendToArray("x");
  EXPECT_EQ(fresh.ToJson(), "");
}

// What a caller can see of a document.
std::vector<std::string> Observe(const JsonDocument& document) {
  std::vector<std::string> keys;
  document.GetKeys(keys);
  std::string joined;
  for (const auto& key : keys) joined += key + "|";
  // Fourteen readings: the whole JSON, type, length, keys joined with "|", reads of member "x" and
  // of element 0, and of element 0's own first element. Two equal results mean no caller can tell
  // the documents apart.
  return {document.ToJson(),
          std::to_string(document.GetType()),
          std::to_string(document.GetArrayLength()),
          joined,
          document.GetText("[0]"),
          document.GetArrayItemText(0),
          std::to_string(document.GetType("x")),
          document.GetText("x"),
          std::to_string(document.GetNumber("x")),
          std::to_string(document.Exists("x")),
          document.GetJson("x"),
          document.GetArrayItem(0).ToJson(),
          document.GetArrayItem(0).GetText("[0]"),
          std::to_string(document.GetArrayItem(0).GetType())};
}

// Each path's GetObject is compared with the support helper's result. The paths include strings
// holding JSON text ("js", "jo", "jq"), out-of-range numbers, null, an index past the end
// ("a[9]"), a missing member and the empty path.
TEST(JsonDocumentSubDocument, ReadsAsTheSerialisedAndParsedValue) {
  const JsonDocument document = Parsed(
      "{\"o\":{\"x\":1.5,\"y\":[1]},\"a\":[[2,3],\"s\",null],\"s\":\"abc\",\"js\":\"[4,5]\","
      "\"jo\":\"{\\\"x\\\":7}\",\"jq\":\"\\\"q\\\"\",\"blank\":\" \",\"n\":-0.0,\"b\":false,"
      "\"z\":null,\"inf\":[1e400,{\"x\":-1e400}],\"top\":1e400,\"e\":[],\"len\":[1,2,3]}");
  const std::vector<std::string> paths = {
      "o", "a", "a[0]", "a[1]", "a[2]",   "a[9]", "s", "js",         "jo",      "jq",  "blank",
      "n", "b", "z",    "inf",  "inf[1]", "top",  "e", "len.length", "missing", "[0]", ""};
  for (const auto& path : paths) {
    EXPECT_EQ(Observe(document.GetObject(path)),
              Observe(corvane::testing::GetObjectBySerialising(document, path)))
        << path;
  }
  // Indices -1 to 3 run past both ends of "a" (3 elements) and "inf" (2 elements).
  for (int index = -1; index <= 3; ++index) {
    EXPECT_EQ(Observe(document.GetArrayItem(index, "a")),
              Observe(corvane::testing::GetArrayItemBySerialising(document, index, "a")))
        << index;
    EXPECT_EQ(Observe(document.GetArrayItem(index, "inf")),
              Observe(corvane::testing::GetArrayItemBySerialising(document, index, "inf")))
        << index;
  }
}

// A plain string member gives a sub-document of type 0 writing "null", but "[4,5]" held as a
// string is read as its own JSON text, an array of length 2.
TEST(JsonDocumentSubDocument, StringsAreReadThroughGetText) {
  const JsonDocument document = Parsed("{\"s\":\"abc\",\"js\":\"[4,5]\"}");
  EXPECT_EQ(document.GetObject("s").ToJson(), "null");
  EXPECT_EQ(document.GetObject("s").GetType(), 0);
  EXPECT_EQ(document.GetText("s"), "abc");
  EXPECT_EQ(document.GetObject("js").GetArrayLength(), 2);
}

// In the parent 1e400 reads as "Infinity". Through JSON text it became null, so the sub-document
// reads it as empty text with type 0.
TEST(JsonDocumentSubDocument, NumbersThatCameThroughJsonTextStayAsTheyRead) {
  JsonDocument document = Parsed("{\"inf\":[1e400],\"keep\":1}");
  JsonDocument sub = document.GetObject("inf");
  EXPECT_EQ(document.GetArrayItemText(0, "inf"), "Infinity");
  EXPECT_EQ(sub.GetArrayItemText(0), "");
  EXPECT_EQ(sub.GetArrayItem(0).GetType(), 0);
  // Changing the sub-document keeps what it reads.
  sub.AppendToArray("2", "", true);
  EXPECT_EQ(sub.ToJson(), "[null,2]");
  EXPECT_EQ(sub.GetArrayItemText(0), "");
  EXPECT_EQ(document.GetArrayItemText(0, "inf"), "Infinity");
}

// The sub-document keeps its tree after `parent` is gone, and x reads as [null].
TEST(JsonDocumentSubDocument, OutlivesItsParentAndBecomesAnOrdinaryDocument) {
  JsonDocument sub;
  {
    const JsonDocument parent = Parsed("{\"a\":{\"x\":[1e400]}}");
    sub = parent.GetObject("a");
  }
  EXPECT_EQ(sub.GetJson("x"), "[null]");
  // A number set after the copy reads as "Infinity", while the earlier null in "x" still reads as
  // empty text.
  sub.SetJson("y", "1e400");  // a value of its own, no longer one that came through JSON text
  EXPECT_EQ(sub.GetText("y"), "Infinity");
  EXPECT_EQ(sub.GetText("x"), "");
}

}  // namespace
}  // namespace corvane::json
