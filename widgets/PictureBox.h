#pragma once

#include <QImage>
#include <QWidget>

namespace vlq {

// Shows a picture at its own size from the top-left corner, on its background
// colour; a picture larger than the box is cut off.
class PictureBox final : public QWidget
{
public:
    explicit PictureBox(QWidget *parent = nullptr);

    // False (and the previous picture kept) when the file cannot be read as a picture
    // or is not a regular file. Read through the program's picture cache, as much of it
    // as the screen can show, so a box resized later still shows all it can.
    bool loadPicture(const QString &fileName);
    // A picture read elsewhere (at least the part the box shows).
    void setPicture(const QImage &image);
    void clearPicture();
    void setBackColor(const QColor &color);
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    QColor m_back;
};

} // namespace vlq
