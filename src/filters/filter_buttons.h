// The handlers of the main window's 在线获取, 关键词过滤, 导出网址, 佣金过滤 and 支出过滤 buttons,
// bound for as long as this object lives. The window owns one and supplies how a task reaches
// its UI thread (for the fetch's download, which runs off it).
#pragma once

#include "filters/filter_keyword_fetch.h"
#include "state/main_form.h"
#include "state/shared_state.h"

namespace corvane::filters {

class FilterButtons {
 public:
  FilterButtons(state::SharedState& state, state::MainForm& form,
                BackgroundFilterKeywordFetch::Post post);
  // Unbinds the handlers, then stops a fetch in flight.
  ~FilterButtons();
  FilterButtons(const FilterButtons&) = delete;
  FilterButtons& operator=(const FilterButtons&) = delete;

  const BackgroundFilterKeywordFetch& Fetch() const { return fetch_; }

 private:
  state::MainForm& form_;
  BackgroundFilterKeywordFetch fetch_;
};

}  // namespace corvane::filters
