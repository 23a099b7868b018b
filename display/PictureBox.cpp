/*
 * Keeps a decoded picture and a background colour; loading or recolouring stores the new value and
 * requests a repaint, which draws both.
 */
#include "display/PictureBox.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace vlq {

PictureBox::PictureBox(QWidget *parent) : QWidget(parent), m_back(Qt::black) {}

bool PictureBox::loadPicture(const QString &fileName)
{
    if (fileName.isEmpty())
        return false;
    // Relative names are found beside the database, in the current folder.
    QImageReader reader(QFileInfo(QDir::current(), fileName).absoluteFilePath());
    // The file's content picks the decoder, so a misleading extension does not stop the load.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        return false;
    m_picture = std::move(image);
    update();
    return true;
}

void PictureBox::setBackColor(const QColor &color)
{
    m_back = color;
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Filled first, so the colour shows around a smaller picture and through transparent pixels.
    p.fillRect(rect(), m_back);
    if (!m_picture.isNull())
        p.drawImage(QPoint(0, 0), m_picture);
}

} // namespace vlq
