// "只保留有券商品": keeps the rows whose item has a coupon (a coupon amount above zero) and
// renumbers them. Like the other filters it rebuilds the list in one step under
// state.resultsMutex (see kept_rows.h), so it is safe while a collection appends pages; rows
// of later pages are not filtered.
#pragma once

#include <string_view>

#include "state/main_form.h"
#include "state/shared_state.h"

namespace corvane::filters {

// Whether a coupon amount cell names a coupon: a number above zero.
bool HasCoupon(std::string_view couponAmount);

// Keeps the rows with a coupon.
void ApplyCouponFilter(state::SharedState& state, state::MainForm& form);

// The menu item's handler: the filter between its two status texts, then the rows left.
void KeepRowsWithCoupon(state::SharedState& state, state::MainForm& form);

}  // namespace corvane::filters
