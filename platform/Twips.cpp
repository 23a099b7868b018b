#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace vlq::Twips {

namespace {
double g_dpiOverride = 0.0;

double logicalDpi()
{
    if (g_dpiOverride > 0.0)
        return g_dpiOverride;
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

int toPx(double twips) { return int(std::lround(twips / perPixel())); }

double toPxF(double twips) { return twips / perPixel(); }

int fromPx(int px) { return int(std::lround(px * perPixel())); }

void setLogicalDpiForTesting(double dpi) { g_dpiOverride = dpi; }

} // namespace vlq::Twips
