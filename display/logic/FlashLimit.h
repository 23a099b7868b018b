#pragma once

// The opt-in limit on how fast the display's background may change: no pixel of
// the picture changes its colour again sooner than 1/(2N) s after its last
// change, N being the flashes per second allowed.

#include <QHash>
#include <QPointF>

#include <optional>
#include <vector>

namespace vlq {

// Least time between two changes of one pixel, ms (half a flash, of the flashes per
// second the application context allows); 0 without a limit.
double minChangeGapMs();

// Where a stroke lies, in twips (widths in pixels): a line from a to b, or a
// circle around a of radius b.x().
struct StrokePlace
{
    bool isCircle = false;
    QPointF a, b;
    int width = 1;
    bool operator==(const StrokePlace &) const = default;
};
size_t qHash(const StrokePlace &place, size_t seed = 0);

// When the places of the picture last changed colour. The segments of the
// spirals cross one another everywhere, so a change of any one of them counts
// for all. The rings share their centre and overlap where they are wide: for
// them the gate follows the colour of every distance from the centre. Without
// a limit it records nothing.
class FlashGate final
{
public:
    // How long a stroke must wait before it may show in this colour; 0: now.
    double strokeWaitMs(const StrokePlace &place, long long colour, double now) const;
    void stroked(const StrokePlace &place, long long colour, double now);

    // How long a change of the whole picture (a flash of the background) must wait.
    double wholeWaitMs(double now) const;
    // The whole picture changed: erased, or given another background colour.
    void changedWhole(double now);

private:
    // The pixels from..to away from the rings' centre; no colour: the background.
    struct Band
    {
        double from, to;
        std::optional<long long> colour;
        std::optional<double> changedAt;
    };
    void resetBands(std::optional<double> changedAt);
    void splitBandsAt(double radius);

    QHash<StrokePlace, long long> m_lines; // colour of each segment drawn since the erase
    std::optional<double> m_linesAt;       // the last change of a segment, or the erase
    std::optional<QPointF> m_ringCentre;
    std::vector<Band> m_bands;     // in order from the centre outwards
    std::optional<double> m_anyAt; // the last change anywhere
};

} // namespace vlq
