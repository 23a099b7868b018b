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

    // False (and the previous picture kept) when the file cannot be read as a picture.
    bool loadPicture(const QString &fileName);
    void setBackColor(const QColor &color);
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    QColor m_back;
};

} // namespace vlq
