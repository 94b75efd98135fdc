/*
 * On each click of a filter button, checks the low and high boxes with the filter's own range
 * reader and tints each one that fails. It also gives each failing box a tooltip and shows the
 * first one's tooltip just below it. An edit clears a box's mark. The mark lives in a dynamic
 * property, which HasBadBoundMark reads back.
 */
#include "qt/range_bound_marks.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>

#include "filters/range_filter.h"
#include "qt/qt_text.h"

namespace corvane::qt {

namespace {

constexpr const char* kMarkProperty = "corvaneBadBound";

QString NotANumberText() {
  return QString::fromUtf8("请输入正确的数字！");
}

bool IsBadBound(const QLineEdit* box) {
  // A box is read as the filter reads it: alone, it is a valid range unless its text is no
  // number (a blank box is no bound).
  return !filters::ReadValueRange(ToCp936(box->text()), "").has_value();
}

void SetMark(QLineEdit* box, bool marked) {
  // Returning early when the mark is already in the wanted state keeps each edit from resetting
  // the palette and tooltip again.
  if (box->property(kMarkProperty).toBool() == marked) return;
  box->setProperty(kMarkProperty, marked);
  QPalette palette = box->palette();
  if (marked) {
    palette.setColor(QPalette::Base, QColor(255, 228, 228));
    box->setToolTip(NotANumberText());
  } else {
    // Unmarking assigns a default-constructed QPalette, the application's default, rather than a
    // palette the box may have had before.
    palette = QPalette();
    box->setToolTip(QString());
  }
  box->setPalette(palette);
}

}  // namespace

void MarkBadRangeBounds(QPushButton* button, QLineEdit* low, QLineEdit* high) {
  QObject::connect(button, &QPushButton::clicked, button, [low, high] {
    QLineEdit* first = nullptr;
    for (QLineEdit* box : {low, high}) {
      const bool bad = IsBadBound(box);
      SetMark(box, bad);
      if (bad && !first) first = box;
    }
    if (first) {
      QToolTip::showText(first->mapToGlobal(QPoint(0, first->height())), NotANumberText(), first);
    }
  });
  for (QLineEdit* box : {low, high}) {
    QObject::connect(box, &QLineEdit::textEdited, box, [box] { SetMark(box, false); });
  }
}

bool HasBadBoundMark(const QLineEdit* box) {
  return box->property(kMarkProperty).toBool();
}

}  // namespace corvane::qt
