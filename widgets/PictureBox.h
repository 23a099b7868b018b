#pragma once

#include <QCache>
#include <QImage>
#include <QWidget>

#include "platform/MediaFile.h"

namespace vlq {

// Shows a picture at its own size from the top-left corner, on its background
// colour; a picture larger than the box is cut off.
class PictureBox final : public QWidget
{
public:
    explicit PictureBox(QWidget *parent = nullptr);

    // False (and the previous picture kept) when the file cannot be read as a picture
    // or is not a regular file.
    bool loadPicture(const QString &fileName);
    void clearPicture();
    void setBackColor(const QColor &color);
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Decoded
    {
        FileStamp stamp;
        QImage image;
    };

    QImage m_picture;
    QColor m_back;
    QCache<QString, Decoded> m_decoded{256 * 1024}; // by path; cost in KiB
};

} // namespace vlq
