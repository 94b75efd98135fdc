/*
 * Paints a result cell by letting the style draw everything but the text, then shaping the text
 * once with QTextLayout in the rectangle the style gives plain text. The shaped line is drawn if
 * it fits, else an elided string is drawn. WidthForText uses the same TextRect arithmetic, so a
 * column sized from it shows the text whole.
 */
#include "qt/result_cell_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>
#include <cmath>
#include <utility>

namespace corvane::qt {

namespace {

// The cell's text rectangle, as the style places it and paint() narrows it.
QRect TextRect(const QStyleOptionViewItem& item) {
  const QWidget* widget = item.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  // The margin is the focus-frame margin plus one on each side: with a margin of 2, a 100-pixel
  // text element leaves 94 pixels.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  return style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget)
      .adjusted(margin, 0, -margin, 0);
}

}  // namespace

int ResultCellDelegate::WidthForText(const QStyleOptionViewItem& option, const QModelIndex& index,
                                     const QString& text) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  // With the text emptied but HasDisplay set, the measured rectangle is the one any text cell of
  // this column gets, whatever its text.
  item.text.clear();
  item.features |= QStyleOptionViewItem::HasDisplay;
  constexpr int kWide = 10000;
  item.rect = QRect(0, 0, kWide, item.rect.height() > 0 ? item.rect.height() : 24);
  // The slack is what the style takes besides the text (margins, icon, check). If the text
  // rectangle is 9960 wide, slack is 40, and a 119.3-pixel text needs 120 + 40 = 160.
  const int slack = kWide - TextRect(item).width();
  QTextLayout layout(text, item.font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(kWide);
  layout.endLayout();
  return static_cast<int>(std::ceil(line.naturalTextWidth())) + slack;
}

void ResultCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  // Taking the text out of the option makes drawControl paint background, selection and focus but
  // no text.
  const QString text = std::exchange(item.text, QString());
  const QWidget* widget = item.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  // Everything but the text, as the style draws it.
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
  if (text.isEmpty()) return;

  // The text's place, as the style computes it for an item of text alone.
  item.features |= QStyleOptionViewItem::HasDisplay;
  const QRect textRect = TextRect(item);
  // Palette group: Disabled for a disabled item, else Normal in an active window, Inactive
  // otherwise.
  const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
                                     : (item.state & QStyle::State_Active) ? QPalette::Normal
                                                                           : QPalette::Inactive;
  painter->save();
  painter->setPen(item.palette.color(
      group, (item.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
  painter->setClipRect(textRect);
  // Laid out as the style lays out a line of an item's text, so that it lands on the same
  // pixels.
  QTextLayout layout(text, item.font);
  QTextOption textOption;
  textOption.setWrapMode(QTextOption::ManualWrap);
  textOption.setTextDirection(item.direction);
  textOption.setAlignment(QStyle::visualAlignment(item.direction, item.displayAlignment));
  layout.setTextOption(textOption);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(textRect.width());
  layout.endLayout();
  // Only overflowing text goes through fontMetrics elision, which shapes it again; text that fits
  // is drawn from the line already shaped.
  if (line.naturalTextWidth() <= textRect.width()) {
    const QRect placed = QStyle::alignedRect(item.direction, item.displayAlignment,
                                             layout.boundingRect().size().toSize(), textRect);
    line.draw(painter, placed.topLeft());
  } else {
    const QString elided = item.fontMetrics.elidedText(text, item.textElideMode, textRect.width());
    painter->drawText(textRect, static_cast<int>(item.displayAlignment), elided);
  }
  painter->restore();
}

}  // namespace corvane::qt
