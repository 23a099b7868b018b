#pragma once

// The image behind the display window's items, in pixels. Strokes are kept in
// order and put into the image only when it is looked at (a repaint); a stroke
// that repeats an earlier one exactly (same place and width: the spirals and
// circles come back over themselves all the time) replaces it, which leaves the
// picture the same, since each covers precisely the pixels of the other.
//
// What the strokes touched is kept per tile of the image, as the box of what fell
// into that tile: a repaint then covers the strokes' own places, not one box
// around a frame's strokes that spans the window.

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRegion>

#include <vector>

namespace vlq {

class BackingImage final
{
public:
    // Erases everything (and takes the size of the client area).
    void clear(QSize size, QColor background);

    void line(QPointF from, QPointF to, QColor color, int width);
    void circle(QPointF centre, double radius, QColor color, int width);

    // The picture with every stroke so far.
    const QImage &image() const;
    QSize size() const { return m_image.size(); }
    // What the strokes since the last take touched: as a region, or its bounding box.
    QRegion takeDirtyRegion();
    QRect takeDirty();

    std::size_t pendingStrokes() const; // for tests

private:
    struct Stroke
    {
        bool isCircle;
        QPointF a, b; // a circle: a is the centre, b.x() the radius
        int width;
        QColor color;
        bool live;
    };
    struct Key
    {
        bool isCircle;
        double ax, ay, bx, by;
        int width;
        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.isCircle, k.ax, k.ay, k.bx, k.by, k.width);
        }
    };
    static Key keyOf(const Stroke &s)
    {
        return {s.isCircle, s.a.x(), s.a.y(), s.b.x(), s.b.y(), s.width};
    }
    void add(const Stroke &s);
    void compact();
    void paintPending() const;
    // Marks what a stroke may touch: the tiles within reach of it, each with the
    // part of `box` that falls into it; `touches` says whether a tile's rectangle is reached.
    // `columns` may narrow the tiles of a row worth asking (false: none of the row).
    template <class Columns, class Touches>
    void markDirty(const QRectF &box, Columns columns, Touches touches);

    mutable QImage m_image;
    mutable std::vector<Stroke> m_pending;
    mutable QHash<Key, std::size_t> m_index;
    mutable std::size_t m_dead = 0;
    int m_tilesX = 0, m_tilesY = 0;
    std::vector<QRect> m_tileDirty; // per tile, row by row
    bool m_anyDirty = false;
};

} // namespace vlq
