#include "widgets/PictureBox.h"

#include "platform/MediaFile.h"

#include <QDir>
#include <QFile>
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
    const QString path = QFileInfo(QDir::current(), fileName).absoluteFilePath();
    FileStamp stamp;
    const std::unique_ptr<QFile> file = openRegularFile(path, &stamp);
    if (!file) return false;
    // A large picture takes long to decode: it is decoded again only when it changed.
    if (const Decoded *known = m_decoded.object(path); known && known->stamp == stamp) {
        m_picture = known->image;
        update();
        return true;
    }
    QImageReader reader(file.get());
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        return false;
    m_picture = image;
    m_decoded.insert(path, new Decoded{stamp, std::move(image)},
                     qMax<qsizetype>(1, m_picture.sizeInBytes() / 1024));
    update();
    return true;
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
