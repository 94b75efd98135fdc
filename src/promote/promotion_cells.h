// A conversion's texts in the result list: the columns 推广链接, 淘口令, 券链接 and 券口令 of
// every row that shows the converted item, and the column mirrors with them, so that a filter
// afterwards keeps them. Safe while a collection appends pages (under state.resultsMutex).
#pragma once

#include <string>
#include <vector>

#include "promote/conversion.h"
#include "state/main_form.h"
#include "state/shared_state.h"

namespace corvane::promote {

void FillPromotionCells(state::SharedState& state, state::MainForm& form, const std::string& itemId,
                        const PromotionLinks& links);

// The item ids of list rows `rows` (every row when empty), in that order; a row out of range
// is left out.
std::vector<std::string> ItemIdsOfRows(state::SharedState& state, const state::MainForm& form,
                                       const std::vector<int>& rows = {});

// The links a row shows (empty texts when it was not converted).
PromotionLinks RowLinks(const ui::ReportList& list, int row);

}  // namespace corvane::promote
