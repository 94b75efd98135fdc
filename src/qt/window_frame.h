// What the program's two windows share: a fixed frame with a title bar, a system menu, a
// minimise and a close box but no maximise box; their place in the middle of the screen; the
// program's font.
#pragma once

#include <QFont>
#include <QWidget>

namespace corvane::qt {

// The frame both windows were laid out for is 3 pixels wide with a 22-pixel title bar: the
// client area is the outer size less 6 across and 28 down.
inline constexpr int kFrameWidth = 6;
inline constexpr int kFrameHeight = 28;

inline constexpr Qt::WindowFlags kFixedWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

// The CJK face that scripts/setup installs (the system's choice where it is missing), normal
// weight, at the given character height.
QFont ProgramFont(int pixelSize);

// Moves a window so that it lies in the middle of its screen's available area.
void CentreOnScreen(QWidget& window);

// Esc closes the window.
void CloseOnEscape(QWidget& window);

}  // namespace corvane::qt
