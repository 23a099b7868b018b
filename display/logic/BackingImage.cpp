#include "display/logic/BackingImage.h"

#include <QPainter>

#include <utility>

namespace vlq {

namespace {
// Strokes that never repeat are painted once this many have piled up.
constexpr std::size_t kMaxPending = 20000;
} // namespace

void BackingImage::clear(QSize size, QColor background)
{
    size = size.expandedTo(QSize(1, 1));
    if (m_image.size() != size) m_image = QImage(size, QImage::Format_RGB32);
    m_image.fill(background);
    m_pending.clear();
    m_index.clear();
    m_dead = 0;
    m_dirty = QRect();
}

void BackingImage::line(QPointF from, QPointF to, QColor color, int width)
{
    add({false, from, to, width, color, true});
    const double m = width / 2.0 + 1;
    m_dirty |= QRectF(from, to).normalized().adjusted(-m, -m, m, m).toAlignedRect();
}

void BackingImage::circle(QPointF centre, double radius, QColor color, int width)
{
    add({true, centre, QPointF(radius, 0), width, color, true});
    const double m = radius + width / 2.0 + 1;
    m_dirty |= QRectF(centre.x() - m, centre.y() - m, 2 * m, 2 * m).toAlignedRect();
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

QRect BackingImage::takeDirty()
{
    return std::exchange(m_dirty, QRect());
}

std::size_t BackingImage::pendingStrokes() const
{
    return m_pending.size() - m_dead;
}

} // namespace vlq
