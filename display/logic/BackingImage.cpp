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

// Distance from p to the segment a-b.
double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double len2 = QPointF::dotProduct(d, d);
    double t = len2 > 0 ? QPointF::dotProduct(p - a, d) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + t * d - p;
    return std::hypot(q.x(), q.y());
}
} // namespace

void BackingImage::clear(QSize size, QColor background)
{
    size = size.expandedTo(QSize(1, 1));
    if (m_image.size() != size) m_image = QImage(size, QImage::Format_RGB32);
    m_image.fill(background);
    m_pending.clear();
    m_index.clear();
    m_dead = 0;
    m_tilesX = (size.width() + kTile - 1) / kTile;
    m_tilesY = (size.height() + kTile - 1) / kTile;
    m_tileDirty.assign(std::size_t(m_tilesX) * std::size_t(m_tilesY), QRect());
    m_anyDirty = false;
}

template <class Touches> void BackingImage::markDirty(const QRectF &box, Touches touches)
{
    const QRect aligned = box.toAlignedRect();
    if (aligned.right() < 0 || aligned.bottom() < 0) return; // wholly left of or above the image
    const int tx0 = std::max(0, aligned.left() / kTile);
    const int ty0 = std::max(0, aligned.top() / kTile);
    const int tx1 = std::min(m_tilesX - 1, aligned.right() / kTile);
    const int ty1 = std::min(m_tilesY - 1, aligned.bottom() / kTile);
    for (int ty = ty0; ty <= ty1; ++ty)
        for (int tx = tx0; tx <= tx1; ++tx) {
            const QRect tile(tx * kTile, ty * kTile, kTile, kTile);
            if (!touches(tile)) continue;
            QRect &dirty = m_tileDirty[std::size_t(ty) * std::size_t(m_tilesX) + std::size_t(tx)];
            dirty |= aligned & tile;
            m_anyDirty = true;
        }
}

void BackingImage::line(QPointF from, QPointF to, QColor color, int width)
{
    add({false, from, to, width, color, true});
    const double m = width / 2.0 + 1;
    markDirty(QRectF(from, to).normalized().adjusted(-m, -m, m, m), [&](const QRect &tile) {
        return distanceToSegment(QRectF(tile).center(), from, to) <= m + kTileReach;
    });
}

void BackingImage::circle(QPointF centre, double radius, QColor color, int width)
{
    add({true, centre, QPointF(radius, 0), width, color, true});
    const double reach = width / 2.0 + 1;
    const double m = radius + reach;
    // Only the tiles the ring passes through: not those inside it or beyond it.
    markDirty(QRectF(centre.x() - m, centre.y() - m, 2 * m, 2 * m), [&](const QRect &tile) {
        const QRectF t(tile);
        const double nx = std::clamp(centre.x(), t.left(), t.right());
        const double ny = std::clamp(centre.y(), t.top(), t.bottom());
        const double nearest = std::hypot(nx - centre.x(), ny - centre.y());
        const double fx =
            std::max(std::abs(t.left() - centre.x()), std::abs(t.right() - centre.x()));
        const double fy =
            std::max(std::abs(t.top() - centre.y()), std::abs(t.bottom() - centre.y()));
        const double farthest = std::hypot(fx, fy);
        return nearest <= radius + reach && farthest >= radius - reach;
    });
}

void BackingImage::add(const Stroke &s)
{
    const Key key = keyOf(s);
    auto it = m_index.find(key);
    if (it != m_index.end()) {
        m_pending[*it].live = false;
        ++m_dead;
        *it = m_pending.size();
    } else {
        m_index.insert(key, m_pending.size());
    }
    m_pending.push_back(s);
    if (m_pending.size() - m_dead > kMaxPending)
        paintPending();
    else if (m_dead > 1024 && m_dead * 2 > m_pending.size())
        compact();
}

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
    for (QRect &r : m_tileDirty)
        if (!r.isNull()) region += std::exchange(r, QRect());
    m_anyDirty = false;
    return region;
}

QRect BackingImage::takeDirty()
{
    return takeDirtyRegion().boundingRect();
}

std::size_t BackingImage::pendingStrokes() const
{
    return m_pending.size() - m_dead;
}

} // namespace vlq
