/*
 * Builds the program's font and two window helpers: centring by the window's present size, and an
 * Esc shortcut the window owns.
 */
#include "qt/window_frame.h"

#include <QScreen>
#include <QShortcut>

namespace corvane::qt {

QFont ProgramFont(int pixelSize) {
  QFont font;
  font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(pixelSize);
  font.setWeight(QFont::Normal);
  return font;
}

void CentreOnScreen(QWidget& window) {
  // A window not yet on a screen is left where it is.
  if (const QScreen* screen = window.screen()) {
    // Uses the current size, so the window should be sized before it is centred.
    QRect placed = window.rect();
    placed.moveCenter(screen->availableGeometry().center());
    window.move(placed.topLeft());
  }
}

void CloseOnEscape(QWidget& window) {
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
  QObject::connect(escape, &QShortcut::activated, &window, &QWidget::close);
}

}  // namespace corvane::qt
