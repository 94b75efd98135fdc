// The range filters' "not a number" answer, kept in sight. The filter says "请输入正确的数字！"
// in status part 0, which a running collection overwrites at its next keyword; so the window
// also marks each box whose bound is not a number (its own colour and tooltip, and the
// tooltip shown at once) until the user edits it.
#pragma once

class QLineEdit;
class QPushButton;

namespace corvane::qt {

// After each click of `button` (its filter has run by then), every one of `low` and `high`
// whose text is not a number is marked; editing a box clears its mark.
void MarkBadRangeBounds(QPushButton* button, QLineEdit* low, QLineEdit* high);

// Whether the box is marked as holding a bound that is not a number.
bool HasBadBoundMark(const QLineEdit* box);

}  // namespace corvane::qt
