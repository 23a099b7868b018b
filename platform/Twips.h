#pragma once

namespace vlq {

// Window geometry is kept in twips (1440 per logical inch); Qt works in pixels.
// Every conversion between the two goes through here.
namespace Twips {

double perPixel();                     // twips per device-independent pixel
int toPx(double twips);                // nearest pixel, within +-2^30
double toPxF(double twips);            // pixels with their fraction, for drawing
int fromPx(int px);                    // exact twips of whole pixels, within +-2^30
// The logical resolution is the screen's unless the application context pins it
// (tests, so that sizes do not depend on the screen).

} // namespace Twips
} // namespace vlq
