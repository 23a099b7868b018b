/*
 * Strokes are queued rather than drawn at once, and reach the image when it is read or too many
 * live ones have piled up. Each stroke also marks the tiles it may touch, so the region to repaint
 * is known before a pixel is painted. Queue and tile marks are independent: reading the image
 * empties the first, taking the dirty region the second. clear() sizes the image and the tile grid
 * the strokes are marked in, and discards both records.
 */
#include "display/logic/BackingImage.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vlq {

namespace {
// Strokes that never repeat are painted once this many have piled up.
constexpr std::size_t kMaxPending = 20000;
// Side of a tile of the dirty area, px.
constexpr int kTile = 32;
// How far from its tile's centre a tile's corners lie.
const double kTileReach = kTile * std::sqrt(0.5);

// Square of the distance from p to the segment a-b: compared with squares, no root
// is taken for each tile a stroke may touch.
double squaredDistanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double len2 = QPointF::dotProduct(d, d);
    // A segment of no length gives t = 0, so the distance is measured to a and nothing is divided
    // by zero.
    double t = len2 > 0 ? QPointF::dotProduct(p - a, d) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + t * d - p;
    return QPointF::dotProduct(q, q);
}
} // namespace

// Leaves nothing marked dirty although the whole image was refilled, so the dirty region does not
// report the erase itself.
void BackingImage::clear(QSize size, QColor background)
{
    size = size.expandedTo(QSize(1, 1));
    if (m_image.size() != size) m_image = QImage(size, QImage::Format_RGB32);
    m_image.fill(background);
    m_pending.clear();
    m_index.clear();
    m_dead = 0;
    // Rounded up, so a partial last tile counts: a width of 100 gives 4 columns, the last starting
    // at 96.
    m_tilesX = (size.width() + kTile - 1) / kTile;
    m_tilesY = (size.height() + kTile - 1) / kTile;
    m_tileDirty.assign(std::size_t(m_tilesX) * std::size_t(m_tilesY), QRect());
    m_anyDirty = false;
}

// columns narrows a row's tile range, or skips the row by returning false; touches then decides
// for each tile left.
template <class Columns, class Touches>
void BackingImage::markDirty(const QRectF &box, Columns columns, Touches touches)
{
    const QRect aligned = box.toAlignedRect();
    // Division truncates towards zero: a right edge of -5 would give column 0 and mark tiles the
    // stroke never meets.
    if (aligned.right() < 0 || aligned.bottom() < 0) return; // wholly left of or above the image
    const int tx0 = std::max(0, aligned.left() / kTile);
    const int ty0 = std::max(0, aligned.top() / kTile);
    const int tx1 = std::min(m_tilesX - 1, aligned.right() / kTile);
    const int ty1 = std::min(m_tilesY - 1, aligned.bottom() / kTile);
    for (int ty = ty0; ty <= ty1; ++ty) {
        int from = tx0, to = tx1;
        if (!columns(ty, from, to)) continue;
        for (int tx = std::max(from, tx0); tx <= std::min(to, tx1); ++tx) {
            const QRect tile(tx * kTile, ty * kTile, kTile, kTile);
            if (!touches(tile)) continue;
            QRect &dirty = m_tileDirty[std::size_t(ty) * std::size_t(m_tilesX) + std::size_t(tx)];
            dirty |= aligned & tile;
            m_anyDirty = true;
        }
    }
}

void BackingImage::line(QPointF from, QPointF to, QColor color, int width)
{
    add({false, from, to, width, color, true});
    const double m = width / 2.0 + 1;
    // A tile whose centre is farther away than this cannot be touched, even at a corner. Width 2
    // gives 2 + 22.6 = 24.6.
    const double reach = m + kTileReach;
    const double reach2 = reach * reach;
    // The tiles of a row whose centres may lie within reach: those beside the part of
    // the line within reach of the row's centre height. The distance decides.
    const auto columns = [&](int ty, int &lo, int &hi) {
        const double cy = ty * kTile + kTile / 2.0;
        double t0 = 0, t1 = 1;
        const double dy = to.y() - from.y();
        if (dy == 0) {
            if (std::abs(from.y() - cy) > reach) return false;
        } else {
            // For a line from (0, 0) to (200, 100) with reach 24.6, row 1 has cy = 48, so t runs
            // from 0.23 to 0.73, x from about 47 to 145, and the columns are 1 to 4.
            t0 = (cy - reach - from.y()) / dy;
            t1 = (cy + reach - from.y()) / dy;
            if (t0 > t1) std::swap(t0, t1);
            t0 = std::max(t0, 0.0);
            t1 = std::min(t1, 1.0);
            if (t0 > t1) return false;
        }
        const double xa = from.x() + t0 * (to.x() - from.x());
        const double xb = from.x() + t1 * (to.x() - from.x());
        lo = int(std::ceil((std::min(xa, xb) - reach - kTile / 2.0) / kTile));
        hi = int(std::floor((std::max(xa, xb) + reach - kTile / 2.0) / kTile));
        return lo <= hi;
    };
    markDirty(QRectF(from, to).normalized().adjusted(-m, -m, m, m), columns,
              [&](const QRect &tile) {
                  return squaredDistanceToSegment(QRectF(tile).center(), from, to) <= reach2;
              });
}

void BackingImage::circle(QPointF centre, double radius, QColor color, int width)
{
    // A circle keeps its radius in the x of the second point, where paintPending() reads it.
    add({true, centre, QPointF(radius, 0), width, color, true});
    const double reach = width / 2.0 + 1;
    const double m = radius + reach;
    // Only the tiles the ring passes through: not those inside it or beyond it.
    markDirty(
        QRectF(centre.x() - m, centre.y() - m, 2 * m, 2 * m),
        [](int, int &, int &) { return true; },
        [&](const QRect &tile) {
            const QRectF t(tile);
            const double nx = std::clamp(centre.x(), t.left(), t.right());
            const double ny = std::clamp(centre.y(), t.top(), t.bottom());
            const double nearest2 =
                (nx - centre.x()) * (nx - centre.x()) + (ny - centre.y()) * (ny - centre.y());
            const double fx =
                std::max(std::abs(t.left() - centre.x()), std::abs(t.right() - centre.x()));
            const double fy =
                std::max(std::abs(t.top() - centre.y()), std::abs(t.bottom() - centre.y()));
            const double outer = radius + reach, inner = radius - reach;
            // The nearest point must lie within the outer edge and the farthest corner beyond the
            // inner one. Radius 100 and width 2 give 102 and 98, so a tile reaching only 90 from
            // the centre is skipped. A negative inner must not be squared, hence the separate
            // test.
            return nearest2 <= outer * outer && (inner <= 0 || fx * fx + fy * fy >= inner * inner);
        });
}

void BackingImage::add(const Stroke &s)
{
    const Key key = keyOf(s);
    auto it = m_index.find(key);
    if (it != m_index.end()) {
        // The old entry is only marked, since erasing it would shift the positions m_index holds.
        // The repeat goes to the end and so is painted over everything queued in between.
        m_pending[*it].live = false;
        ++m_dead;
        *it = m_pending.size();
    } else {
        m_index.insert(key, m_pending.size());
    }
    m_pending.push_back(s);
    // Only live strokes count towards the limit. Dead ones are dropped once they exceed 1024 and
    // half the queue: 1500 of 2900 compacts, 1500 of 3200 does not.
    if (m_pending.size() - m_dead > kMaxPending)
        paintPending();
    else if (m_dead > 1024 && m_dead * 2 > m_pending.size())
        compact();
}

// Keeps the live strokes in their order, which is their painting order, and rebuilds the index for
// their new positions.
void BackingImage::compact()
{
    std::vector<Stroke> live;
    live.reserve(m_pending.size() - m_dead);
    m_index.clear();
    for (const Stroke &s : m_pending) {
        if (!s.live) continue;
        m_index.insert(keyOf(s), live.size());
        live.push_back(s);
    }
    m_pending = std::move(live);
    m_dead = 0;
}

void BackingImage::paintPending() const
{
    if (m_pending.empty()) return;
    QPainter p(&m_image);
    QPen pen;
    // Round caps stay within half the width of the end points, as the margin in line() assumes;
    // the corners of a square cap would reach farther.
    pen.setCapStyle(Qt::RoundCap);
    for (const Stroke &s : m_pending) {
        if (!s.live) continue;
        pen.setColor(s.color);
        pen.setWidth(s.width);
        p.setPen(pen);
        if (s.isCircle)
            p.drawEllipse(s.a, s.b.x(), s.b.x());
        else
            p.drawLine(s.a, s.b);
    }
    // The index must go with the queue, as its positions would point at nothing. A later repeat of
    // a painted stroke is queued as new.
    m_pending.clear();
    m_index.clear();
    m_dead = 0;
}

const QImage &BackingImage::image() const
{
    paintPending();
    return m_image;
}

QRegion BackingImage::takeDirtyRegion()
{
    QRegion region;
    if (!m_anyDirty) return region;
    // Each mark is reset as it is collected, so a second call without new strokes returns an empty
    // region.
    for (QRect &r : m_tileDirty)
        if (!r.isNull()) region += std::exchange(r, QRect());
    m_anyDirty = false;
    return region;
}

// Uses up the marks as takeDirtyRegion() does. Two small strokes in opposite corners yield nearly
// the whole image.
QRect BackingImage::takeDirty()
{
    return takeDirtyRegion().boundingRect();
}

std::size_t BackingImage::pendingStrokes() const
{
    return m_pending.size() - m_dead;
}

} // namespace vlq
