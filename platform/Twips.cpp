#include "platform/Twips.h"

#include "platform/AppContext.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace vlq::Twips {

namespace {
double logicalDpi()
{
    if (const double dpi = appContext().logicalDpi; dpi > 0.0)
        return dpi;
    if (qGuiApp) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const double dpi = screen->logicalDotsPerInchY();
            if (dpi > 0.0)
                return dpi;
        }
    }
    return 96.0;
}
} // namespace

double perPixel() { return 1440.0 / logicalDpi(); }

namespace {
// Stored sizes can be any number. Results are held within +-2^30 so that the sum or
// difference of two of them (a size less a frame, a position plus a size) still fits.
constexpr double kLimit = 1073741824.0;

int clampedRound(double value)
{
    if (std::isnan(value))
        return 0;
    return int(std::lround(std::clamp(value, -kLimit, kLimit)));
}
} // namespace

int toPx(double twips) { return clampedRound(twips / perPixel()); }

double toPxF(double twips) { return twips / perPixel(); }

int fromPx(int px) { return clampedRound(double(px) * perPixel()); }

} // namespace vlq::Twips
