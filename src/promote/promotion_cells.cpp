#include "promote/promotion_cells.h"

#include <array>

namespace corvane::promote {

namespace {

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
  const std::vector<std::string> ids = list.ColumnTexts(state::kColumnItemId);
  bool changed = false;
  for (int row = 0; row < static_cast<int>(ids.size()); ++row) {
    if (ids[row] != itemId) continue;
    for (std::size_t c = 0; c < kPromotionColumns.size(); ++c) {
      list.SetCell(row, kPromotionColumns[c], *texts[c]);
    }
    changed = true;
  }
  if (!changed) return;
  // The mirrors are packed arrays that only grow at their end: the four columns are copied
  // again from the list, the others stay as they are.
  for (const int column : kPromotionColumns) {
    state::TextColumn& mirror = state.resultColumns[state::MirrorOf(column)];
    mirror.clear();
    for (const std::string& cell : list.ColumnTexts(column)) mirror.push_back(cell);
  }
}

std::vector<std::string> ItemIdsOfRows(state::SharedState& state, const state::MainForm& form,
                                       const std::vector<int>& rows) {
  std::lock_guard lock(state.resultsMutex);
  std::vector<std::string> all = form.超级列表框_采集宝贝.ColumnTexts(state::kColumnItemId);
  if (rows.empty()) return all;
  std::vector<std::string> ids;
  for (const int row : rows) {
    if (row >= 0 && row < static_cast<int>(all.size())) ids.push_back(all[row]);
  }
  return ids;
}

PromotionLinks RowLinks(const ui::ReportList& list, int row) {
  return {list.Cell(row, state::kColumnPromotionLink), list.Cell(row, state::kColumnTaoToken),
          list.Cell(row, state::kColumnCouponLink), list.Cell(row, state::kColumnCouponTaoToken)};
}

}  // namespace corvane::promote
