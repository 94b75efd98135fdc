// The keyword filter behind 按钮_关键词过滤: the rows whose titles hold one of the filter
// keywords are removed, the others kept in order and renumbered from 1, and the column
// mirrors refreshed. It holds state.resultsMutex throughout, so a running collection's pages
// and a filter never interleave; the list changes in one step (a new generation), so a view
// resets once.
#pragma once

#include "state/main_form.h"
#include "state/shared_state.h"

namespace corvane::filters {

// Rebuilds the list from the column mirrors without the rows whose titles match the text of
// 编辑框_过滤关键词, then refreshes the mirrors. Does not touch the seen titles.
void ApplyKeywordFilter(state::SharedState& state, state::MainForm& form);

// The click handler: the filter between its two status texts, then the rows left.
void FilterByKeywords(state::SharedState& state, state::MainForm& form);

}  // namespace corvane::filters
