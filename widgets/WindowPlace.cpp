/*
 * Turns stored colours and twips into Qt's values, and sizes a window so that its frame included
 * it has the stored size.
 */
#include "widgets/WindowPlace.h"

#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vlq {

QColor vbColor(long long value)
{
    const auto v = static_cast<unsigned long long>(value);
    // Red is the lowest byte: 255 gives pure red, 65280 pure green. Bits above the low 24 are
    // ignored.
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

double screenTwips(bool width)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) return 0;
    const QRect r = screen->geometry();
    return Twips::fromPx(width ? r.width() : r.height());
}

double keptTwips(double stored, int px)
{
    return Twips::toPx(stored) == px ? stored : Twips::fromPx(px);
}

QSize clientFor(const QWidget &window, double outerWidth, double outerHeight)
{
    // What is shown is what the window's Width() and Height() read back and save.
    QSize outer(Twips::toPx(outerWidth), Twips::toPx(outerHeight));
    if (const QScreen *s = window.screen()) outer = outer.boundedTo(s->availableGeometry().size());
    const QSize frame = window.frameGeometry().size() - window.size();
    // An outer 800 × 600 with a 10 × 30 frame leaves 790 × 570. The minimum size is applied last,
    // so it wins over the screen's limit.
    return (outer - frame).expandedTo(window.minimumSize());
}

bool fitFrame(QWidget &window, double outerWidth, double outerHeight)
{
    if (!window.isVisible()) return false;
    const QSize frame = window.frameGeometry().size() - window.size();
    // Without a frame to subtract, the window would end up too large once it got one.
    if (frame.width() <= 0 && frame.height() <= 0) return false;
    window.resize(clientFor(window, outerWidth, outerHeight));
    return true;
}

} // namespace vlq
