// The coupon items of the 采集 menu drive the form's coupon search and the coupon filter.
#include <QAction>
#include <QMenu>

#include "engine/result_rows.h"
#include "engine/search_query.h"
#include "qt/coupon_menu_items.h"
#include "text/charset.h"
#include "window_fixture.h"

namespace corvane::testing {
namespace {

// The test builds its own menu with the coupon items instead of using the window's, then finds
// each action by its object name; the actions still work on the state and form the window was
// opened on.
TEST_F(WindowTest, CouponItemsSetTheSearchAndFilterTheRows) {
  OpenWindow();
  QMenu menu;
  qt::AddCouponItems(&menu, *state_, *form_);
  auto* couponsOnly = menu.findChild<QAction*>(Q("只要有券商品"));
  auto* keep = menu.findChild<QAction*>(Q("只保留有券商品"));
  ASSERT_TRUE(couponsOnly && keep);
  EXPECT_FALSE(couponsOnly->isChecked());

  // Rebuilds the search URL from the form on every call, so each trigger of the coupon item shows
  // in the next URL; only the shopTag part of the query is checked.
  const auto url = [&] {
    return engine::SearchUrl(
        engine::ReadSearchSettings(*form_, "a", "1", engine::SearchScope::ScopeAll), "h", "t", "1");
  };
  EXPECT_NE(url().find("&shopTag=&sortType="), std::string::npos);
  couponsOnly->trigger();
  EXPECT_NE(url().find("&shopTag=dpyhq&dpyhq=1&"), std::string::npos);
  // A second trigger unchecks the item and clears the form's flag again, so the item toggles
  // rather than only setting it.
  couponsOnly->trigger();
  EXPECT_FALSE(form_->searchCouponsOnly);

  std::vector<ui::ReportList::Row> rows(2, ui::ReportList::Row(state::kResultListColumnCount));
  rows[0][state::kColumnLink] = "http://i/1";
  rows[1][state::kColumnLink] = "http://i/2";
  rows[1][state::kColumnCouponAmount] = "5";
  {
    // The rows and their column snapshot are replaced together under the results mutex; the filter
    // triggered next works from them.
    std::lock_guard lock(state_->resultsMutex);
    form_->超级列表框_采集宝贝.ReplaceAllRows(std::move(rows));
    engine::SnapshotResultColumns(state_->resultColumns, form_->超级列表框_采集宝贝);
  }
  keep->trigger();
  EXPECT_EQ(form_->超级列表框_采集宝贝.ColumnTexts(state::kColumnLink),
            std::vector<std::string>{"http://i/2"});
  // The list is checked at once, but the view follows it through its model only later, so its row
  // count is waited for.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return window_->ResultView()->model()->rowCount() == 1; }, kWaitMs));
}

}  // namespace
}  // namespace corvane::testing
