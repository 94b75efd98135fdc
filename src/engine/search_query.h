// One page of one keyword from the item-search service: the request URL with the filters,
// the encoded keyword, the time and the session token; the answer appended as rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/answer_class.h"
#include "engine/result_rows.h"
#include "json/json_document.h"
#include "state/main_form.h"
#include "state/shared_state.h"
#include "web/web_client.h"

namespace corvane::engine {

enum class SearchScope : int { ScopeAll = 0, ScopeTaobao = 1, ScopeTmall = 2 };

// The parameters of one request. Texts (CP936) are sent as typed: not validated, trimmed or
// encoded, except the keyword.
struct SearchSettings {
  std::string keyword;
  std::string page;                  // "1", "2", ...
  std::string minSales30Day;         // 编辑框_推广数小
  std::string minCommissionRate;     // 编辑框_佣金比例
  std::string minPrice;              // 编辑框_价格小
  std::string maxPrice;              // 编辑框_价格大
  std::int32_t shopLevelIndex = -1;  // 组合框_店铺等级, -1 when nothing is selected
  SearchScope scope = SearchScope::ScopeAll;
  bool couponsOnly = false;  // only items with a shop coupon
};

// The settings of the moment: the filter boxes' current texts and the shop level selection.
SearchSettings ReadSearchSettings(const state::MainForm& form, std::string keyword,
                                  std::string page, SearchScope scope);

// The request URL. Asking only for items with a coupon puts "dpyhq" into shopTag and adds
// "&dpyhq=1" after it; otherwise the query is the one the search has always sent. The scope piece
// ("&user_type=0" for Taobao shops, "&user_type=1" for Tmall shops, nothing for all) is the last
// piece of the query.
std::string SearchUrl(const SearchSettings& settings, std::string_view publisherHost,
                      std::string_view token, std::string_view timestamp);

// Requests the page with the session cookies (rewritten in place by the answer's cookies) and
// appends the answer's rows. Returns once the rows are in the list, with what the answer was
// worth (a request without an answer is a failed page).
PageOutcome SearchPage(const SearchSettings& settings, state::SharedState& state,
                       state::MainForm& form);

// One request for a page and its answer, classified, before any of its rows is applied.
struct PageAnswer {
  web::RequestReport request;
  json::JsonDocument answer;  // the body parsed (empty when it is no JSON)
  // The body as it came (UTF-8), kept only for a run that has a recorder.
  std::string answerUtf8;
  AnswerClass answerClass;
};

// Sends the request (the session cookies are rewritten by the answer's cookies, as for
// SearchPage) and classifies what came back; the rows are left to AppendAnswerRows.
PageAnswer RequestPage(const SearchSettings& settings, state::SharedState& state);

}  // namespace corvane::engine
