#include "display/Overlay.h"

#include "display/VLQ_M.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace vlq {

void applyOverlay(Form1 &window, bool on, int opacity, const QString &screen)
{
    const bool shown = window.isVisible();
    Qt::WindowFlags flags = window.windowFlags();
    flags.setFlag(Qt::FramelessWindowHint, on);
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    // Qt gives the X11 window an empty input shape for this: clicks go below.
    flags.setFlag(Qt::WindowTransparentForInput, on);
    flags.setFlag(Qt::WindowDoesNotAcceptFocus, on);
    window.setWindowFlags(flags); // hides the window
    window.setWindowOpacity(on ? std::clamp(opacity, 20, 100) / 100.0 : 1.0);
    QScreen *target = QGuiApplication::primaryScreen();
    for (QScreen *s : QGuiApplication::screens())
        if (s->name() == screen) target = s;
    if (on && target)
        window.setPlacement(target->geometry());
    else
        window.setPlacement(std::nullopt);
    if (shown) window.show();
}

} // namespace vlq
