// The one way the filters narrow the result list: the rows to keep are chosen from the column
// mirrors, rebuilt in order, renumbered from 1 and mirrored again, all under
// state.resultsMutex, so a running collection's pages and a filter never interleave. The list
// changes in one step (a new generation), so a view resets once.
#pragma once

#include <cstddef>
#include <functional>

#include "state/main_form.h"
#include "state/shared_state.h"

namespace corvane::filters {

// Whether row `row` of the mirrors stays; called with state.resultsMutex held, so it must not
// take it again.
using KeepRow = std::function<bool(const state::ResultColumns& columns, std::size_t row)>;

// Rebuilds the list from the mirrors with the rows that `keep` accepts, then refreshes the
// mirrors. Does not touch the seen titles.
void KeepRows(state::SharedState& state, state::MainForm& form, const KeepRow& keep);

// A filter as a button runs it: "正在进行<name>，请稍候......" in status part 0 while `apply`
// narrows the list, then "<name>完成！", and the rows left ("过滤后还有：N件宝贝！") in part 1.
// `nameUtf8` is the filter's name, e.g. "关键词过滤".
void RunFilterWithStatus(state::MainForm& form, const char* nameUtf8,
                         const std::function<void()>& apply);

}  // namespace corvane::filters
