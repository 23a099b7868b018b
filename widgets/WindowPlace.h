#pragma once

// What the program's top-level windows share of the old system's conventions:
// colours as stored numbers, and the outer place of a window kept in twips.

#include <QColor>
#include <QSize>

class QWidget;

namespace vlq {

// Colour values of the stored form: red + 256 × green + 65536 × blue.
QColor vbColor(long long value);

// The primary screen's width (or height) in twips; 0 without a screen.
double screenTwips(bool width);

// The stored twips while the window still has the pixels they gave it; a user's move
// or resize reads back from the pixels. So a saved 5000 stays 5000, not 4995.
double keptTwips(double stored, int px);

// The client size (pixels) that gives the window this outer size in twips. A stored
// size may be anything: at most the screen's free area, at least the window's
// minimum size, so the window can always be found and used.
QSize clientFor(const QWidget &window, double outerWidth, double outerHeight);

// Once the window manager's frame is known (the window is on screen, and a little
// later with a window manager), sizes the window to its stored outer size. True
// when it did; before that nothing happens.
bool fitFrame(QWidget &window, double outerWidth, double outerHeight);

} // namespace vlq
