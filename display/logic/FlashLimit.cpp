/*
 * Works out how long a stroke or an erase has to wait for the flash limit, and records what was
 * shown. The wait queries change nothing; a caller asks, lets the time pass, then reports the
 * change, with both calls on the same millisecond clock. Lines share one change time, while rings
 * are tracked as bands of distance in pixels, which run without gaps from the centre out to kFar.
 */
#include "display/logic/FlashLimit.h"

#include "platform/AppContext.h"
#include "platform/Twips.h"

#include <algorithm>
#include <cmath>

namespace vlq {

namespace {

// An unset time means nothing has changed yet, so there is no wait.
double waitFrom(const std::optional<double> &since, double now)
{
    return since ? std::max(0.0, *since + minChangeGapMs() - now) : 0.0;
}

std::optional<double> later(std::optional<double> a, std::optional<double> b)
{
    if (!a) return b;
    if (!b) return a;
    return std::max(*a, *b);
}

constexpr double kFar = 1e9;

// Drawn without antialiasing, a ring paints the pixels whose centres lie within
// its width: this far from the centre, in pixels.
std::pair<double, double> spanOf(const StrokePlace &ring)
{
    const double r = Twips::toPxF(ring.b.x());
    return {std::max(0.0, r - ring.width / 2.0), r + ring.width / 2.0};
}

} // namespace

// At 5 flashes per second this gives 500 / 5 = 100 ms, since one flash is two changes.
double minChangeGapMs()
{
    const double rate = appContext().maxFlashRate;
    return rate > 0 ? 500.0 / rate : 0;
}

size_t qHash(const StrokePlace &place, size_t seed)
{
    return qHashMulti(seed, place.isCircle, place.a.x(), place.a.y(), place.b.x(), place.b.y(),
                      place.width);
}

void FlashGate::resetBands(std::optional<double> changedAt)
{
    m_bands.assign(1, Band{0, kFar, std::nullopt, changedAt});
}

// The copy is taken before b.to is cut, so both halves keep colour and time. The insertion may
// move the vector's storage and leave b dangling, hence the immediate return. A radius already on
// an edge splits nothing.
void FlashGate::splitBandsAt(double radius)
{
    for (std::size_t i = 0; i < m_bands.size(); ++i) {
        Band &b = m_bands[i];
        if (b.from < radius && radius < b.to) {
            Band outer = b;
            outer.from = radius;
            b.to = radius;
            m_bands.insert(m_bands.begin() + std::ptrdiff_t(i) + 1, outer);
            return;
        }
    }
}

double FlashGate::strokeWaitMs(const StrokePlace &place, long long colour, double now) const
{
    if (minChangeGapMs() <= 0) return 0;
    if (!place.isCircle) {
        const auto it = m_lines.constFind(place);
        if (it != m_lines.cend() && *it == colour) return 0; // drawn over in its own colour
        return waitFrom(m_linesAt, now);
    }
    // The bands are measured from another centre and say nothing about this ring, so the last
    // change anywhere counts.
    if (m_ringCentre && *m_ringCentre != place.a) return waitFrom(m_anyAt, now);
    if (m_bands.empty()) return 0; // nothing drawn or erased yet
    const auto [inner, outer] = spanOf(place);
    std::optional<double> at;
    // Bands already in this colour would not change and ask for no wait; of the others the latest
    // change decides.
    for (const Band &b : m_bands)
        if (b.to > inner && b.from < outer && b.colour != colour) at = later(at, b.changedAt);
    return waitFrom(at, now);
}

void FlashGate::stroked(const StrokePlace &place, long long colour, double now)
{
    if (minChangeGapMs() <= 0) return;
    if (!place.isCircle) {
        const auto it = m_lines.constFind(place);
        if (it != m_lines.cend() && *it == colour) return;
        m_lines.insert(place, colour);
        m_linesAt = now;
        m_anyAt = now;
        return;
    }
    if (m_ringCentre != place.a) {
        // Rings around another centre: nothing is known of what lies where.
        resetBands(m_bands.empty() ? std::nullopt : m_anyAt);
        m_ringCentre = place.a;
    }
    // Splitting at both edges first lets the loop recolour whole bands: a ring of radius 10 and
    // width 4 turns 0..kFar into 0..8, 8..12 and 12..kFar, and only the middle one changes.
    const auto [inner, outer] = spanOf(place);
    splitBandsAt(inner);
    splitBandsAt(outer);
    bool changed = false;
    for (Band &b : m_bands) {
        if (b.to <= inner || b.from >= outer || b.colour == colour) continue;
        changed = true;
        b.colour = colour;
        b.changedAt = now;
    }
    // A ring repeated in its own colour changes no pixel and must not restart the gap.
    if (changed) m_anyAt = now;
    // Neighbours alike in everything become one band again.
    std::vector<Band> merged;
    for (const Band &b : m_bands) {
        if (!merged.empty() && merged.back().colour == b.colour &&
            merged.back().changedAt == b.changedAt)
            merged.back().to = b.to;
        else
            merged.push_back(b);
    }
    m_bands = std::move(merged);
}

double FlashGate::wholeWaitMs(double now) const
{
    if (minChangeGapMs() <= 0) return 0;
    return waitFrom(m_anyAt, now);
}

void FlashGate::changedWhole(double now)
{
    if (minChangeGapMs() <= 0) return;
    m_lines.clear();
    m_linesAt = m_anyAt = now;
    m_ringCentre.reset();
    resetBands(now);
}

} // namespace vlq
