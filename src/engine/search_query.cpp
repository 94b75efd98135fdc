/*
 * Builds and sends one search-page request and turns its answer into result rows.
 * ReadSearchSettings takes a snapshot of the filter boxes as a SearchSettings, and SearchUrl turns
 * it into the query string. RequestPage sends that query with the shared session cookies and token
 * and classifies the body. SearchPage chains RequestPage and AppendAnswerRows, so the rows are in
 * the list before the outcome is returned.
 */
#include "engine/search_query.h"

#include "engine/result_rows.h"
#include "text/cp936.h"
#include "web/encoding.h"

namespace corvane::engine {

SearchSettings ReadSearchSettings(const state::MainForm& form, std::string keyword,
                                  std::string page, SearchScope scope) {
  SearchSettings settings;
  settings.keyword = std::move(keyword);
  settings.page = std::move(page);
  settings.minSales30Day = form.编辑框_推广数小.Text();
  settings.minCommissionRate = form.编辑框_佣金比例.Text();
  settings.minPrice = form.编辑框_价格小.Text();
  settings.maxPrice = form.编辑框_价格大.Text();
  settings.shopLevelIndex = form.组合框_店铺等级.SelectedIndex();
  settings.scope = scope;
  // Read with load(), so each page takes the coupon choice as it stands when its settings are
  // read.
  settings.couponsOnly = form.searchCouponsOnly.load();
  return settings;
}

std::string SearchUrl(const SearchSettings& settings, std::string_view publisherHost,
                      std::string_view token, std::string_view timestamp) {
  std::string url = "http://";
  url.append(publisherHost)
      .append("/items/search.json?q=")
      .append(web::UrlEncode(settings.keyword, true, true))
      .append("&startBiz30day=")
      .append(settings.minSales30Day)
      .append("&toPage=")
      .append(settings.page)
      .append("&startTkRate=")
      .append(settings.minCommissionRate)
      .append("&startPrice=")
      .append(settings.minPrice)
      .append("&endPrice=")
      .append(settings.maxPrice)
      .append("&auctionTag=&perPageSize=40&shopTag=")
      .append(settings.couponsOnly ? "dpyhq&dpyhq=1" : "")
      .append("&sortType=5&startRatesum=")
      .append(text::NumberText(static_cast<long long>(settings.shopLevelIndex) + 1))
      .append("&t=")
      .append(timestamp)
      .append("&_tb_token_=")
      .append(token)
      .append("&_input_charset=utf-8&sort=_totalnum");
  switch (settings.scope) {
    case SearchScope::ScopeTaobao:
      url.append("&user_type=0");
      break;  // Taobao shops are type 0
    case SearchScope::ScopeTmall:
      url.append("&user_type=1");
      break;
    case SearchScope::ScopeAll:
      break;
  }
  return url;
}

PageOutcome SearchPage(const SearchSettings& settings, state::SharedState& state,
                       state::MainForm& form) {
  PageAnswer page = RequestPage(settings, state);
  // The raw UTF-8 body is moved into the row appender together with the answer's kind; it is empty
  // unless a recorder was present when RequestPage ran.
  AppendAnswerRows(page.answer, state, form, {std::move(page.answerUtf8), page.answerClass.kind});
  return OutcomeOfKind(page.answerClass.kind);
}

PageAnswer RequestPage(const SearchSettings& settings, state::SharedState& state) {
  const std::string url = SearchUrl(settings, state.configuration.publisherHost, state.sessionToken,
                                    web::TimestampText());
  PageAnswer page;
  const platform::Bytes body =
      state.webClient.HttpGetReported(url, &state.sessionCookies, page.request);
  // A place for the raw body is given only when a recorder exists. The failure and status go in
  // with the body, so a request with no answer is still classified.
  page.answerClass = ReadAnswer(body, page.request.failure, page.request.status, page.answer,
                                state.runRecorder ? &page.answerUtf8 : nullptr);
  return page;
}

}  // namespace corvane::engine
