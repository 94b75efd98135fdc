// The synthetic catalogue and the reading of query texts, without a server.
#include "sim/catalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <map>
#include <set>
#include <string>

#include "sim/pages.h"
#include "sim/search_query.h"
#include "text/charset.h"

namespace corvane::sim {
namespace {

// Builds the list twice for each keyword, including the empty one, ASCII text and the characters
// %, " < and >. Equal item JSON shows that the build depends only on the keyword. Each list must
// hold 30 to 400 items, and every item's JSON must be valid UTF-8 and parse.
TEST(Catalogue, KeywordListsAreReproducibleAndSized) {
  for (const std::string keyword : {"连衣裙", "", "每行一个关键词", "abc", "%", "\"<>"}) {
    const auto first = BuildKeywordItems(keyword);
    const auto second = BuildKeywordItems(keyword);
    EXPECT_EQ(first->itemJson, second->itemJson) << keyword;
    EXPECT_GE(first->items.size(), 30u) << keyword;
    EXPECT_LE(first->items.size(), 400u) << keyword;
    for (const std::string& json : first->itemJson) {
      EXPECT_TRUE(text::IsValidUtf8(json));
      boost::json::error_code error;
      // Parsing with an error_code, rather than letting it throw, lets a bad item fail the check
      // and print its own JSON.
      boost::json::parse(json, error);
      EXPECT_FALSE(error) << json;
    }
  }
  // Two different keywords must give different lists, so the keyword really steers the build.
  EXPECT_NE(BuildKeywordItems("连衣裙")->itemJson, BuildKeywordItems("手机壳")->itemJson);
}

TEST(Catalogue, OwnTitlesHoldTheKeywordAndRepeatOnlyByDesign) {
  const auto list = BuildKeywordItems("连衣裙");
  std::map<std::string, int> titles;
  int repeats = 0;
  for (std::size_t i = 0; i < list->items.size(); ++i) {
    const Item& item = list->items[i];
    // Only items not marked shared must carry the keyword, both in the title and as a highlighted
    // span in the JSON. Shared items come from a pool that several keywords reuse.
    if (!item.shared) {
      EXPECT_THAT(item.title, ::testing::HasSubstr("连衣裙"));
      EXPECT_THAT(list->itemJson[i], ::testing::HasSubstr("<span class=H>连衣裙</span>"));
    }
    // Counts every sighting of a title after its first: a title seen three times adds 2.
    repeats += titles[item.title]++ > 0;
  }
  // A few titles of other shops' copies; an answer's items are otherwise distinct.
  EXPECT_GT(repeats, 0);
  // Repeats must stay below a tenth of the list; with 200 items, at most 19 repeats pass.
  EXPECT_LT(repeats, static_cast<int>(list->items.size()) / 10);
}

TEST(Catalogue, SharedItemsRecurWithTheSameTitle) {
  const auto a = BuildKeywordItems("连衣裙");
  const auto b = BuildKeywordItems("每行一个关键词");
  std::set<std::uint64_t> sharedInA;
  for (const Item& item : a->items) {
    if (item.shared) sharedInA.insert(item.auctionId);
  }
  std::size_t common = 0;
  for (const Item& item : b->items) {
    // Only items that are shared in both lists are compared.
    if (!item.shared || !sharedInA.count(item.auctionId)) continue;
    ++common;
    // This search always finds a match, because the id was collected from a's own items.
    const auto same = std::find_if(a->items.begin(), a->items.end(), [&](const Item& other) {
      return other.auctionId == item.auctionId;
    });
    EXPECT_EQ(same->title, item.title);
  }
  // The two keywords must have at least kBestsellerCount shared items in common.
  EXPECT_GE(common, kBestsellerCount);
  // A pool title holding the keyword is highlighted, which leaves its cleaned title alone.
  EXPECT_EQ(HighlightTitle("夏季T恤女T恤", "T恤"),
            "夏季<span class=H>T恤</span>女<span class=H>T恤</span>");
  // An empty keyword highlights nothing and returns the title unchanged.
  EXPECT_EQ(HighlightTitle("夏季T恤", ""), "夏季T恤");
}

// Across four keywords' lists, each of the five filter words must turn up in at least one title,
// so filtering by them has something to remove.
TEST(Catalogue, FilterKeywordsOccurInSomeTitles) {
  std::set<std::string> found;
  for (const std::string keyword : {"连衣裙", "手机壳", "abc", ""}) {
    const auto list = BuildKeywordItems(keyword);
    for (const Item& item : list->items) {
      for (const std::string& word :
           {std::string("清仓"), std::string("二手"), std::string("明星同款"), std::string("代购"),
            std::string("diy")}) {
        if (item.title.find(word) != std::string::npos) found.insert(word);
      }
    }
  }
  EXPECT_EQ(found.size(), 5u);
  EXPECT_THAT(std::string(kFilterKeywordsUtf8), ::testing::HasSubstr("清仓"));
}

TEST(Catalogue, KeywordsAreNormalised) {
  struct Case {
    std::string raw;
    std::string normalised;
  };
  // Surrounding spaces are trimmed, both ASCII and the three-byte character of the second case,
  // while inner spaces stay. The commented case is converted to UTF-8.
  const std::vector<Case> cases = {
      {" 连衣裙 ", "连衣裙"},
      {"\xE3\x80\x80连衣裙\xE3\x80\x80", "连衣裙"},
      {"\xC1\xAC\xD2\xC2\xC8\xB9", "连衣裙"},  // CP936 bytes sent without conversion
      {"a b", "a b"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NormaliseKeyword(c.raw), c.normalised) << c.raw;
  // Normalising happens before the build, so a leading space still yields the same list.
  EXPECT_EQ(BuildKeywordItems(" 连衣裙")->itemJson, BuildKeywordItems("连衣裙")->itemJson);
  // Long keywords are cut to 256 bytes without splitting a character.
  std::string longKeyword;
  // 100 three-byte characters make 300 bytes. The 256-byte limit falls inside the 86th character,
  // so 85 whole characters remain: 255 bytes.
  for (int i = 0; i < 100; ++i) longKeyword += "裙";
  const std::string cut = NormaliseKeyword(longKeyword);
  EXPECT_EQ(cut.size(), 255u);
  EXPECT_TRUE(text::IsValidUtf8(cut));
}

TEST(Catalogue, CacheGivesTheSameListAndStaysBounded) {
  // A capacity of 1 means asking for a second keyword evicts the first list.
  Catalogue catalogue(1);  // room for one list only
  const auto first = catalogue.ItemsFor("连衣裙");
  // Pointer equality: the second request returns the cached list itself, not a copy.
  EXPECT_EQ(catalogue.ItemsFor("连衣裙"), first);
  catalogue.ItemsFor("手机壳");
  const auto rebuilt = catalogue.ItemsFor("连衣裙");
  // After eviction a new object is built, and its content must still match the first one.
  EXPECT_NE(rebuilt, first);
  EXPECT_EQ(rebuilt->itemJson, first->itemJson);
}

TEST(SearchQueryText, NumbersAreReadWhole) {
  struct Case {
    std::string text;
    std::optional<double> value;
  };
  // Only the whole text counts as a number. Surrounding spaces and a sign are allowed; trailing
  // text, nan, inf, an out-of-range 1e400 and hex are all refused.
  const std::vector<Case> cases = {
      {"20", 20},
      {" 5.5 ", 5.5},
      {"+3", 3},
      {"-1", -1},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"abc", std::nullopt},
      {"20abc", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"1e400", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << c.text;
}

TEST(SearchQueryText, QueryValuesBecomeFiltersAndPages) {
  // An empty query gives page 1, 40 per page, no optional filters and shop level 0.
  const SearchQuery defaults = ReadSearchQuery({});
  EXPECT_EQ(defaults.page, 1);
  EXPECT_EQ(defaults.perPageSize, 40);
  EXPECT_FALSE(defaults.filters.minTkRateHundredths || defaults.filters.minBiz30day ||
               defaults.filters.minPriceCents || defaults.filters.maxPriceCents ||
               defaults.filters.userType);
  EXPECT_EQ(defaults.filters.minShopLevel, 0);

  const SearchQuery query = ReadSearchQuery({{"q", "连衣裙"},
                                             {"toPage", "3"},
                                             {"perPageSize", "500"},
                                             {"startTkRate", "20.5"},
                                             {"startBiz30day", "5"},
                                             {"startPrice", "30"},
                                             {"endPrice", "888.88"},
                                             {"startRatesum", "20"},
                                             {"user_type", "1"}});
  EXPECT_EQ(query.keyword, "连衣裙");
  EXPECT_EQ(query.page, 3);
  // A requested 500 per page is capped at 100.
  EXPECT_EQ(query.perPageSize, 100);
  // Percent and price texts become whole hundredths: 20.5 becomes 2050, and 888.88 becomes 88888
  // cents.
  EXPECT_EQ(query.filters.minTkRateHundredths, 2050);
  EXPECT_EQ(query.filters.minBiz30day, 5);
  EXPECT_EQ(query.filters.minPriceCents, 3000);
  EXPECT_EQ(query.filters.maxPriceCents, 88888);
  // startRatesum is what sets minShopLevel.
  EXPECT_EQ(query.filters.minShopLevel, 20);
  EXPECT_EQ(query.filters.userType, 1);

  // A page that is zero, negative, unreadable or empty falls back to 1.
  for (const std::string page : {"0", "-2", "x", ""}) {
    EXPECT_EQ(ReadSearchQuery({{"toPage", page}}).page, 1) << page;
  }
  // An oversized page is clamped to 1000000000 instead of failing.
  EXPECT_EQ(ReadSearchQuery({{"toPage", "99999999999999"}}).page, 1000000000);
  EXPECT_EQ(ReadSearchQuery({{"perPageSize", "0"}}).perPageSize, 40);
  // Here only "1" is shown taking effect; "01", "2", "tmall" and empty text leave the filter
  // unset.
  for (const std::string type : {"", "2", "tmall", "01"}) {
    EXPECT_FALSE(ReadSearchQuery({{"user_type", type}}).filters.userType) << type;
  }
}

TEST(SearchQueryText, PagesAreCutFromTheFilteredList) {
  const auto list = BuildKeywordItems("连衣裙");
  SearchQuery query;
  query.filters.userType = 0;
  std::size_t taobao = 0;
  for (const Item& item : list->items) taobao += item.userType == 0;

  query.page = 1;
  // SelectPage filters first and then pages with the default 40. For example, 95 matching items
  // give 3 pages, and the last one holds 15.
  const PageSlice first = SelectPage(*list, query);
  EXPECT_EQ(first.info.items, static_cast<std::int64_t>(taobao));
  EXPECT_EQ(first.info.pages, static_cast<std::int64_t>((taobao + 39) / 40));
  query.page = first.info.pages;
  EXPECT_EQ(SelectPage(*list, query).itemJson.size(), taobao - 40 * (first.info.pages - 1));
  query.page = first.info.pages + 1;
  EXPECT_TRUE(SelectPage(*list, query).itemJson.empty());
  // Page 1000000000 times 40 goes beyond a 32-bit int, yet the result must simply be empty.
  query.page = 1000000000;  // far beyond the end, without overflow
  EXPECT_TRUE(SelectPage(*list, query).itemJson.empty());
}

}  // namespace
}  // namespace corvane::sim

namespace corvane::sim {
namespace {

// A changed catalogue keeps every item of the usual one, unchanged, and adds items of new ids.
TEST(CatalogueChange, NewItemsJoinTheUsualOnesWhichStayAsTheyAre) {
  for (const char* keyword : {"连衣裙", "abc"}) {
    const auto usual = BuildKeywordItems(keyword);
    // The second argument adds that many new items to the usual list.
    const auto changed = BuildKeywordItems(keyword, 7);
    ASSERT_EQ(changed->items.size(), usual->items.size() + 7) << keyword;
    // Keying by auctionId makes the comparison independent of the order of items.
    std::map<std::uint64_t, std::string> changedJson;
    for (std::size_t i = 0; i < changed->items.size(); ++i) {
      changedJson[changed->items[i].auctionId] = changed->itemJson[i];
    }
    for (std::size_t i = 0; i < usual->items.size(); ++i) {
      ASSERT_TRUE(changedJson.contains(usual->items[i].auctionId)) << keyword;
      EXPECT_EQ(changedJson[usual->items[i].auctionId], usual->itemJson[i]) << keyword;
    }
    // A map the size of the item list proves that no id occurs twice.
    EXPECT_EQ(changedJson.size(), changed->items.size()) << keyword << ": ids stay distinct";
  }
  Catalogue catalogue;
  // Catalogue::ItemsFor also takes the new-item count, and the lists with and without it differ in
  // size.
  EXPECT_NE(catalogue.ItemsFor("abc")->items.size(), catalogue.ItemsFor("abc", 3)->items.size());
}

}  // namespace
}  // namespace corvane::sim
