#include "filters/coupon_filter.h"

#include "filters/kept_rows.h"
#include "text/charset.h"
#include "text/cp936.h"

namespace corvane::filters {

using text::T;

bool HasCoupon(std::string_view couponAmount) {
  const std::optional<double> amount = text::ToDecimal(couponAmount);
  return amount && *amount > 0;
}

void ApplyCouponFilter(state::SharedState& state, state::MainForm& form) {
  constexpr int mirror = state::MirrorOf(state::kColumnCouponAmount);
  static_assert(mirror >= 0);
  KeepRows(state, form, [](const state::ResultColumns& columns, std::size_t row) {
    const state::TextColumn& cells = columns[mirror];
    return row < cells.size() && HasCoupon(cells[row]);
  });
}

void KeepRowsWithCoupon(state::SharedState& state, state::MainForm& form) {
  ui::StatusBar& status = form.状态条1;
  status.SetStatusText(state::kStatusTask, T("正在进行有券过滤，请稍候......"));
  ApplyCouponFilter(state, form);
  status.SetStatusText(state::kStatusTask, T("有券过滤完成！"));
  status.SetStatusText(
      state::kStatusCount,
      T("过滤后还有：") + text::NumberText(form.超级列表框_采集宝贝.RowCount()) + T("件宝贝！"));
}

}  // namespace corvane::filters
