/*
 * Paints a background colour and, over it, the held picture. The setters store a value and call
 * update(), so the painting itself follows later in paintEvent().
 */
#include "widgets/PictureBox.h"

#include "platform/PictureFiles.h"

#include <QPainter>
#include <QScreen>

namespace vlq {

PictureBox::PictureBox(QWidget *parent) : QWidget(parent), m_back(Qt::black) {}

bool PictureBox::loadPicture(const QString &fileName)
{
    QSize shown = size();
    // A 200 × 100 box on a 1920 × 1080 desktop asks for 1920 × 1080; a box larger than that keeps
    // its own size.
    if (const QScreen *on = screen()) shown = shown.expandedTo(on->virtualSize());
    QImage image;
    if (!PictureCache::shared().load(fileName, shown, &image)) return false;
    setPicture(image);
    return true;
}

void PictureBox::setPicture(const QImage &image)
{
    m_picture = image;
    update();
}

void PictureBox::clearPicture()
{
    m_picture = QImage();
    update();
}

void PictureBox::setBackColor(const QColor &color)
{
    m_back = color;
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_back);
    if (!m_picture.isNull())
        p.drawImage(QPoint(0, 0), m_picture);
}

} // namespace vlq
