#include "filters/keyword_filter.h"

#include "engine/result_rows.h"
#include "filters/kept_rows.h"
#include "text/charset.h"
#include "text/cp936.h"

namespace corvane::filters {

using text::T;

void ApplyKeywordFilter(state::SharedState& state, state::MainForm& form) {
  // The filter runs inside a click on the UI thread, the only writer of the box, so the
  // keyword text read once is the text of every row.
  const engine::FilterKeywords keywords(form.编辑框_过滤关键词.Text());
  KeepRows(state, form, [&keywords](const state::ResultColumns& columns, std::size_t row) {
    return !keywords.Matches(columns[0][row]);
  });
}

void FilterByKeywords(state::SharedState& state, state::MainForm& form) {
  form.状态条1.SetStatusText(state::kStatusTask, T("正在进行关键词过滤，请稍候......"));
  ApplyKeywordFilter(state, form);
  form.状态条1.SetStatusText(state::kStatusTask, T("关键词过滤完成！"));
  form.状态条1.SetStatusText(
      state::kStatusCount,
      T("过滤后还有：") + text::NumberText(form.超级列表框_采集宝贝.RowCount()) + T("件宝贝！"));
}

}  // namespace corvane::filters
