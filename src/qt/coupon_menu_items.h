// The coupon items of the window's 采集 menu: "只要有券商品" (checkable: the searches from the
// next page on ask only for items with a shop coupon) and "只保留有券商品" (keeps the collected
// rows with a coupon, also while a run goes).
//
// Used on the UI thread only.
#pragma once

#include "state/main_form.h"
#include "state/shared_state.h"

class QMenu;

namespace corvane::qt {

// Appends the two items to `menu`, each named by its caption (objectName). `state` and `form`
// must outlive the menu.
void AddCouponItems(QMenu* menu, state::SharedState& state, state::MainForm& form);

}  // namespace corvane::qt
