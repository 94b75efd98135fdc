#include "engine/result_rows.h"

#include <algorithm>
#include <optional>

#include "engine/answer_class.h"
#include "engine/page_record.h"
#include "json/json_document.h"
#include "text/charset.h"
#include "text/cp936.h"

namespace corvane::engine {

namespace {

// The item positions worth reading, in order. An array's length is its element count, so all of
// them. An object may claim any "length" while holding few items: its positions past its
// members read as items with no texts, of which only the first can make a row (every later
// one repeats its empty title), so the members' positions and that first empty one give the
// very same rows without a walk of up to 2^31 positions under the results lock.
std::vector<int> ItemPositions(const json::JsonDocument& pageList, int itemCount) {
  std::vector<int> positions;
  if (itemCount <= 0) return positions;
  if (pageList.GetType() == json::JsonDocument::kTypeArray) {
    positions.resize(itemCount);
    for (int i = 0; i < itemCount; ++i) positions[i] = i;
    return positions;
  }
  std::vector<std::string> keys;
  pageList.GetKeys(keys);
  for (const std::string& key : keys) {
    // Only the canonical text of a position names it ("7", not "07" or "+7").
    if (key.empty() || key.size() > 10 || (key.size() > 1 && key[0] == '0')) continue;
    if (key.find_first_not_of("0123456789") != std::string::npos) continue;
    const long long position = std::stoll(key);
    if (position < itemCount) positions.push_back(static_cast<int>(position));
  }
  std::sort(positions.begin(), positions.end());
  int firstEmpty = 0;
  for (const int position : positions) {
    if (position != firstEmpty) break;
    ++firstEmpty;
  }
  if (firstEmpty < itemCount) {
    positions.insert(std::lower_bound(positions.begin(), positions.end(), firstEmpty), firstEmpty);
  }
  return positions;
}

}  // namespace

FilterKeywords::FilterKeywords(std::string_view filterText)
    : keywords_(text::Split(filterText, "|")) {}

bool FilterKeywords::Matches(std::string_view title) const {
  for (const auto& keyword : keywords_) {
    if (text::Contains(title, keyword)) return true;
  }
  return false;
}

bool TitleMatchesFilter(std::string_view title, std::string_view filterText) {
  return FilterKeywords(filterText).Matches(title);
}

std::string CleanTitle(std::string_view title) {
  return text::ReplaceAll(text::ReplaceAll(title, "<span class=H>", ""), "</span>", "");
}

std::string WithoutControlCharacters(std::string text) {
  // In CP936 these bytes are never the second byte of a character, so each is one character.
  for (char& c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t' && c != '\r' && c != '\n') || byte == 0x7F) c = ' ';
  }
  return text;
}

std::string CellText(const json::JsonDocument& item, const state::ResultColumn& column) {
  switch (column.rule) {
    case state::CellRule::kRowNumber:
    case state::CellRule::kLater:
      return {};
    case state::CellRule::kMarketplace: {
      const std::string type = item.GetText(column.fields[0]);
      if (type.empty()) return {};
      return type == "1" ? text::T("天猫") : text::T("淘宝");
    }
    case state::CellRule::kFieldText:
      return WithoutControlCharacters(item.GetText(column.fields[0]));
    case state::CellRule::kTitle:
      return WithoutControlCharacters(CleanTitle(item.GetText(column.fields[0])));
  }
  return {};
}

PageOutcome OutcomeOfKind(state::AnswerKind kind) {
  switch (kind) {
    case state::AnswerKind::kAnswered:
    case state::AnswerKind::kEmpty:
      return PageOutcome::Answered;
    case state::AnswerKind::kSignedOut:
      return PageOutcome::FailedForSession;
    default:
      return PageOutcome::Failed;
  }
}

PageOutcome ClassifyAnswer(const json::JsonDocument& answer) {
  const std::string text = answer.ToJson();
  return OutcomeOfKind(
      ClassifyAnswer(AnswerFacts{platform::TransferFailure::kNone, 200, text, &answer}).kind);
}

PageOutcome AppendResultRows(std::string_view answerText, state::SharedState& state,
                             state::MainForm& form) {
  // A failed parse leaves every read below empty: no items, no page count.
  json::JsonDocument answer;
  answer.Parse(answerText);
  const PageOutcome outcome = OutcomeOfKind(
      ClassifyAnswer(AnswerFacts{platform::TransferFailure::kNone, 200, answerText, &answer}).kind);
  AppendAnswerRows(answer, state, form);
  return outcome;
}

NumberedRows::NumberedRows(state::SharedState& state, ui::ReportList& list)
    : columns_(state.resultColumns),
      list_(list),
      firstNumber_(list.RowCount() + 1),
      rows_(list.NewRowBatch()) {
  if (static_cast<int>(columns_[0].size()) != firstNumber_ - 1) {
    SnapshotResultColumns(columns_, list);
  }
}

void NumberedRows::Add(ResultRow& cells) {
  cells[state::kColumnSequence] =
      text::NumberText(firstNumber_ + static_cast<long long>(rows_.size()));
  for (int m = 0; m < state::kResultColumnCount; ++m) {
    columns_[m].push_back(cells[state::kMirroredColumns[m]]);
  }
  rows_.Add(cells);
}

void NumberedRows::Append() {
  if (rows_.empty()) return;
  const int count = static_cast<int>(rows_.size());
  const int first = list_.AppendRows(std::move(rows_));
  // Rows are only appended under the results lock, so the rows start where the count said;
  // should anything else have appended meanwhile, the numbers are put right.
  if (first + 1 != firstNumber_) {
    for (int r = first; r < first + count; ++r) {
      list_.SetCell(r, state::kColumnSequence, text::NumberText(r + 1));
    }
    SnapshotResultColumns(columns_, list_);
  }
  list_.EnsureVisible(first + count - 1);
}

void AppendAnswerRows(const json::JsonDocument& answer, state::SharedState& state,
                      state::MainForm& form, RecordedAnswer recorded) {
  const json::JsonDocument data = answer.GetObject("data");
  const json::JsonDocument pageList = data.GetObject("pageList");
  const int itemCount = pageList.GetArrayLength();
  std::string totalPages = data.GetObject("paginator").GetText("pages");

  ui::ReportList& list = form.超级列表框_采集宝贝;
  std::lock_guard lock(state.resultsMutex);
  state.totalPagesText = std::move(totalPages);

  // The filter text is read for every item, so an edit during a run takes effect at once; it
  // is split again only when it changed.
  std::string filterText;
  std::optional<FilterKeywords> filter;
  state::RunRecorder* const recorder = state.runRecorder.get();
  PageRecord record;
  // Without a recorder the rows go straight into the list.
  std::optional<NumberedRows> rows;
  if (!recorder) rows.emplace(state, list);
  ResultRow cells(state::kResultListColumnCount);
  for (const int i : ItemPositions(pageList, itemCount)) {
    const json::JsonDocument item = pageList.GetArrayItem(i);
    std::string title = CellText(item, state::kResultListColumns[state::kColumnTitle]);
    // Every new title is remembered, also one that the filter then keeps out.
    if (!state.seenItems.Add(title)) continue;
    if (std::string current = form.编辑框_过滤关键词.Text(); !filter || current != filterText) {
      filterText = std::move(current);
      filter.emplace(filterText);
    }
    // The item's key is read only with a recorder, and only for an item the filter keeps.
    const bool filtered = filter->Matches(title);
    std::string itemKey;
    if (!filtered && recorder) itemKey = ItemKey(item);
    if (filtered || (recorder && recorder->CollectedBefore(itemKey))) {
      if (recorder) record.Dropped(std::move(title));
      continue;
    }

    // The other cells are read only for a row that is kept.
    for (int c = 0; c < state::kResultListColumnCount; ++c) {
      if (c != state::kColumnTitle) cells[c] = CellText(item, state::kResultListColumns[c]);
    }
    cells[state::kColumnTitle] = std::move(title);
    if (recorder) {
      // The recorder numbers and shows the row once its page is kept.
      record.Kept(std::move(itemKey), i, state::JoinCells(cells));
      continue;
    }
    rows->Add(cells);
  }
  // A recorded page is kept before the list shows it.
  if (recorder) return record.Hand(*recorder, state, form, std::move(recorded));
  rows->Append();
}

void ShowRowCount(state::MainForm& form) {
  form.状态条1.SetStatusText(state::kStatusCount,
                             text::T("共采集到：") +
                                 text::NumberText(form.超级列表框_采集宝贝.RowCount()) +
                                 text::T("件宝贝"));
}

void SnapshotResultColumns(state::ResultColumns& columns, const ui::ReportList& list) {
  // One read of the whole list, so the mirrors describe the same rows.
  const auto rows = list.Rows();
  for (int m = 0; m < state::kResultColumnCount; ++m) {
    const int c = state::kMirroredColumns[m];
    // A list made with fewer columns than the table (a test's, say) mirrors empty cells.
    const auto cell = [c](const ResultRow& row) {
      return c < static_cast<int>(row.size()) ? std::string_view(row[c]) : std::string_view();
    };
    std::size_t bytes = 0;
    for (const auto& row : rows) bytes += cell(row).size();
    columns[m].clear();
    columns[m].reserve(rows.size(), bytes);
    for (const auto& row : rows) columns[m].push_back(cell(row));
  }
}

}  // namespace corvane::engine
