/*
 * Writes one item's promotion texts into the result list and into the list's column mirrors, and
 * reads item ids and links back from the list. FillPromotionCells and ItemIdsOfRows hold the
 * shared state's results mutex while they touch the list and the mirrors.
 */
#include "promote/promotion_cells.h"

#include <array>

#include "engine/result_rows.h"

namespace corvane::promote {

namespace {

// Paired by index with the texts array in FillPromotionCells, so the two must stay in the same
// order.
constexpr std::array<int, 4> kPromotionColumns = {state::kColumnPromotionLink,
                                                  state::kColumnTaoToken, state::kColumnCouponLink,
                                                  state::kColumnCouponTaoToken};

}  // namespace

void FillPromotionCells(state::SharedState& state, state::MainForm& form, const std::string& itemId,
                        const PromotionLinks& links) {
  const std::array<const std::string*, 4> texts = {&links.promotionLink, &links.taoToken,
                                                   &links.couponLink, &links.couponTaoToken};
  ui::ReportList& list = form.超级列表框_采集宝贝;
  std::lock_guard lock(state.resultsMutex);
  // The rows are found through the item id's mirror, and the cells changed in the list and in
  // the mirrors alike: no column of the list is copied for one item.
  state::ResultColumns& columns = state.resultColumns;
  // Only the first mirror's length is compared with the list. When they differ, the mirrors are
  // rebuilt so that mirror rows line up with list rows.
  if (static_cast<int>(columns[0].size()) != list.RowCount()) {
    engine::SnapshotResultColumns(columns, list);
  }
  const state::TextColumn& ids = columns[state::MirrorOf(state::kColumnItemId)];
  // Every row with this item id is updated, so an item collected twice gets its links in both
  // rows. When no row matches, nothing changes.
  for (std::size_t row = 0; row < ids.size(); ++row) {
    if (ids[row] != itemId) continue;
    for (std::size_t c = 0; c < kPromotionColumns.size(); ++c) {
      list.SetCell(static_cast<int>(row), kPromotionColumns[c], *texts[c]);
      columns[state::MirrorOf(kPromotionColumns[c])].replace(row, *texts[c]);
    }
  }
}

std::vector<std::string> ItemIdsOfRows(state::SharedState& state, const state::MainForm& form,
                                       const std::vector<int>& rows) {
  std::lock_guard lock(state.resultsMutex);
  std::vector<std::string> all = form.超级列表框_采集宝贝.ColumnTexts(state::kColumnItemId);
  // An empty row selection stands for every row's id.
  if (rows.empty()) return all;
  std::vector<std::string> ids;
  for (const int row : rows) {
    // Row indexes outside the list are skipped without notice, so the result can be shorter than
    // `rows`.
    if (row >= 0 && row < static_cast<int>(all.size())) ids.push_back(all[row]);
  }
  return ids;
}

// The fields are filled in PromotionLinks order: the link, the token, the coupon link, the coupon
// token.
PromotionLinks RowLinks(const ui::ReportList& list, int row) {
  return {list.Cell(row, state::kColumnPromotionLink), list.Cell(row, state::kColumnTaoToken),
          list.Cell(row, state::kColumnCouponLink), list.Cell(row, state::kColumnCouponTaoToken)};
}

}  // namespace corvane::promote
