/*
 * Adds the coupon items to a menu: a checkable item tied both ways to the form's searchCouponsOnly
 * flag and re-read each time the menu opens, and an action running the coupon row filter.
 */
#include "qt/coupon_menu_items.h"

#include <QAction>
#include <QMenu>

#include "filters/coupon_filter.h"

namespace corvane::qt {

void AddCouponItems(QMenu* menu, state::SharedState& state, state::MainForm& form) {
  menu->addSeparator();
  QAction* couponsOnly = menu->addAction(QStringLiteral("只要有券商品"));
  couponsOnly->setObjectName(couponsOnly->text());
  couponsOnly->setCheckable(true);
  couponsOnly->setChecked(form.searchCouponsOnly.load());
  // The menu is the connection's context, so the lambda stops with the menu.
  QObject::connect(couponsOnly, &QAction::toggled, menu,
                   [&form](bool checked) { form.searchCouponsOnly = checked; });
  // A continued run brings its own choice back into the form: the item shows the form's.
  QObject::connect(menu, &QMenu::aboutToShow, couponsOnly, [couponsOnly, &form] {
    // When the state changes, this emits toggled, which writes back the same value.
    couponsOnly->setChecked(form.searchCouponsOnly.load());
  });

  QAction* keepWithCoupon = menu->addAction(QStringLiteral("只保留有券商品"));
  keepWithCoupon->setObjectName(keepWithCoupon->text());
  QObject::connect(keepWithCoupon, &QAction::triggered, menu,
                   [&state, &form] { filters::KeepRowsWithCoupon(state, form); });
}

}  // namespace corvane::qt
