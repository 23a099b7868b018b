#pragma once

// The display window as an overlay over the desktop: frameless, above the other
// windows, see-through and letting every click through to what lies below,
// covering one screen. Applied from outside the window; off gives the plain one.

#include <QString>

namespace vlq {

class Form1;

// opacity in per cent (20..100); screen by QScreen::name(), empty or unknown: the primary one.
void applyOverlay(Form1 &window, bool on, int opacity, const QString &screen);

} // namespace vlq
