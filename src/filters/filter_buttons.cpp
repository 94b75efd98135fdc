/*
 * Binds five window buttons to their handlers for the object's lifetime. The lambdas capture state
 * and form by reference, so both must outlive this object.
 */
#include "filters/filter_buttons.h"

#include "export/link_export.h"
#include "filters/keyword_filter.h"
#include "filters/range_filter.h"

namespace corvane::filters {

FilterButtons::FilterButtons(state::SharedState& state, state::MainForm& form,
                             BackgroundFilterKeywordFetch::Post post)
    : form_(form), fetch_(state.configuration, form, std::move(post)) {
  form.按钮_在线获取.SetClickHandler([this] { fetch_.Start(); });
  form.按钮_关键词过滤.SetClickHandler([&state, &form] { FilterByKeywords(state, form); });
  form.按钮_导出网址.SetClickHandler(
      [&state, &form] { exports::ExportLinks(state.configuration, form); });
  form.按钮_佣金过滤.SetClickHandler([&state, &form] { FilterByCommission(state, form); });
  form.按钮_支出过滤.SetClickHandler([&state, &form] { FilterByPaidCommission(state, form); });
}

// The body runs before fetch_ is destroyed, so no click can reach fetch_.Start while the fetch is
// stopping and joining its thread.
FilterButtons::~FilterButtons() {
  form_.按钮_在线获取.SetClickHandler(nullptr);
  form_.按钮_关键词过滤.SetClickHandler(nullptr);
  form_.按钮_导出网址.SetClickHandler(nullptr);
  form_.按钮_佣金过滤.SetClickHandler(nullptr);
  form_.按钮_支出过滤.SetClickHandler(nullptr);
}

}  // namespace corvane::filters
