// How a cell of the result list is drawn: as the style draws a plain-text item (background,
// selection, focus, then the text elided at the right), but with the text shaped once. The
// style's own path shapes a cell's text three times (to measure it, to elide it and to draw
// it), which made a full repaint of the list cost tens of milliseconds of the UI thread while a
// run scrolls it. A text too long for its cell is elided character by character, also a link.
#pragma once

#include <QStyledItemDelegate>

namespace corvane::qt {

class ResultCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

  // The narrowest width of a cell of `index`'s column in which `text` is drawn whole.
  int WidthForText(const QStyleOptionViewItem& option, const QModelIndex& index,
                   const QString& text) const;
};

}  // namespace corvane::qt
