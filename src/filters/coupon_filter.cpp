/*
 * Keeps only the result rows whose coupon-amount cell holds a number above zero. It reads that
 * cell from the column that state::MirrorOf gives, which is checked at compile time to exist, and
 * runs the filter inside RunFilterWithStatus for the menu item.
 */
#include "filters/coupon_filter.h"

#include "filters/kept_rows.h"
#include "text/cp936.h"

namespace corvane::filters {

bool HasCoupon(std::string_view couponAmount) {
  const std::optional<double> amount = text::ToDecimal(couponAmount);
  return amount && *amount > 0;
}

void ApplyCouponFilter(state::SharedState& state, state::MainForm& form) {
  constexpr int mirror = state::MirrorOf(state::kColumnCouponAmount);
  static_assert(mirror >= 0);
  KeepRows(state, form, [](const state::ResultColumns& columns, std::size_t row) {
    const state::TextColumn& cells = columns[mirror];
    // A row past that column's end is dropped, and so is a cell holding "0" or text that is no
    // number.
    return row < cells.size() && HasCoupon(cells[row]);
  });
}

void KeepRowsWithCoupon(state::SharedState& state, state::MainForm& form) {
  RunFilterWithStatus(form, "有券过滤", [&] { ApplyCouponFilter(state, form); });
}

}  // namespace corvane::filters
