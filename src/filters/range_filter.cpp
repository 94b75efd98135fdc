/*
 * Turns two bound boxes into a ValueRange and narrows the list to the rows whose mirrored number
 * lies within it. ReadBound maps each box text to no bound, a value or an error, and
 * ReadValueRange fails if either box is in error. ApplyRangeFilter hands KeepRows a predicate over
 * the column's mirror, and FilterByRange joins these steps with the status texts for each button.
 */
#include "filters/range_filter.h"

#include "filters/kept_rows.h"
#include "text/charset.h"
#include "text/cp936.h"

namespace corvane::filters {

using text::T;

namespace {

// A bound read from one box: nothing for a blank box, an error for a text that is no number.
struct Bound {
  bool valid = true;
  std::optional<double> value;
};

Bound ReadBound(std::string_view text) {
  // The default Bound is valid with no value.
  if (text::Trim(text).empty()) return {};
  const std::optional<double> value = text::ToDecimal(text);
  // The bound is valid only when the text converts; a failed conversion marks the box as an error.
  return {value.has_value(), value};
}

// One range filter click: `name` is the filter's name in the status texts.
void FilterByRange(state::SharedState& state, state::MainForm& form, int column,
                   const ui::EditBox& lowBox, const ui::EditBox& highBox, const char* name) {
  ui::StatusBar& status = form.状态条1;
  const std::optional<ValueRange> range = ReadValueRange(lowBox.Text(), highBox.Text());
  if (!range) {
    status.SetStatusText(state::kStatusTask, T("请输入正确的数字！"));
    return;
  }
  RunFilterWithStatus(form, name, [&] { ApplyRangeFilter(state, form, column, *range); });
}

}  // namespace

std::optional<ValueRange> ReadValueRange(std::string_view lowText, std::string_view highText) {
  const Bound low = ReadBound(lowText);
  const Bound high = ReadBound(highText);
  if (!low.valid || !high.valid) return std::nullopt;
  return ValueRange{low.value, high.value};
}

void ApplyRangeFilter(state::SharedState& state, state::MainForm& form, int column,
                      const ValueRange& range) {
  const int mirror = state::MirrorOf(column);
  // For a column with no mirror (MirrorOf is negative) or one that holds no numbers, the list is
  // left as it is and not even rebuilt.
  if (mirror < 0 || !state::kResultListColumns[column].holdsNumber) return;
  const bool bounded = range.IsBounded();
  KeepRows(state, form, [&](const state::ResultColumns& columns, std::size_t row) {
    if (!bounded) return true;
    const state::TextColumn& cells = columns[mirror];
    // A row past the end of the mirror has no cell and goes.
    if (row >= cells.size()) return false;
    const std::optional<double> value = text::ToDecimal(cells[row]);
    return value && range.Contains(*value);
  });
}

void FilterByCommission(state::SharedState& state, state::MainForm& form) {
  FilterByRange(state, form, kColumnCommission, form.编辑框_佣金过滤1, form.编辑框_佣金过滤2,
                "佣金过滤");
}

void FilterByPaidCommission(state::SharedState& state, state::MainForm& form) {
  FilterByRange(state, form, kColumnPaidCommission, form.编辑框_佣金过滤3, form.编辑框_佣金过滤4,
                "支出过滤");
}

}  // namespace corvane::filters
