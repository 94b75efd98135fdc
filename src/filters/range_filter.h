// The range filters of the group "过滤设置": 按钮_佣金过滤 keeps the rows whose commission lies
// between 编辑框_佣金过滤1 and 编辑框_佣金过滤2, 按钮_支出过滤 those whose 30-day paid commission
// lies between 编辑框_佣金过滤3 and 编辑框_佣金过滤4. Bounds are inclusive, an empty box is no
// bound; numbers are decimal texts (text::ToDecimal). Like the keyword filter they rebuild
// the list in one step under state.resultsMutex (see kept_rows.h), so they are safe while a
// collection appends pages.
#pragma once

#include <optional>
#include <string_view>

#include "state/main_form.h"
#include "state/shared_state.h"

namespace corvane::filters {

// The result list columns the range filters read.
using state::kColumnCommission;
using state::kColumnPaidCommission;

struct ValueRange {
  std::optional<double> low;
  std::optional<double> high;

  bool IsBounded() const { return low || high; }
  bool Contains(double value) const { return (!low || value >= *low) && (!high || value <= *high); }
};

// The range of two boxes' texts; a box that is empty or holds only blanks is no bound.
// Nothing when either box holds a text that is not a number.
std::optional<ValueRange> ReadValueRange(std::string_view lowText, std::string_view highText);

// Keeps the rows whose cell in list column `column` is a number within `range`. Without a
// bound every row stays; with one, a cell that is not a number goes. A column that holds no
// numbers, or that is not mirrored (the row number), changes nothing.
void ApplyRangeFilter(state::SharedState& state, state::MainForm& form, int column,
                      const ValueRange& range);

// The click handlers of 按钮_佣金过滤 and 按钮_支出过滤: the filter between its two status
// texts and then the rows left; a bound that is not a number changes nothing and says
// "请输入正确的数字！".
void FilterByCommission(state::SharedState& state, state::MainForm& form);
void FilterByPaidCommission(state::SharedState& state, state::MainForm& form);

}  // namespace corvane::filters
