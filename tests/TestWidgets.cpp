// The helpers of TestSupport.h that need widgets, apart so that the suites without
// widgets link no widget library.
#include "TestSupport.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace vlq::test {

// Builds a second label with the same font, wrapping and text but forced to plain text. Applied
// markup hides its tags and so usually changes the size hint; the pixel scan then looks for colour
// that left the size alone.
QString markupSeenIn(QLabel *label)
{
    QLabel plain;
    plain.setFont(label->font());
    plain.setWordWrap(label->wordWrap());
    plain.setTextFormat(Qt::PlainText);
    plain.setText(label->text());
    if (label->sizeHint() != plain.sizeHint())
        return QStringLiteral("laid out as %1 x %2 instead of %3 x %4")
            .arg(label->sizeHint().width())
            .arg(label->sizeHint().height())
            .arg(plain.sizeHint().width())
            .arg(plain.sizeHint().height());
    const QImage image = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Only strong red counts: (200, 0, 0) does, while (160, 0, 0) and the pale (255, 120,
            // 120) do not.
            if (c.red() > 160 && c.green() < 90 && c.blue() < 90)
                return QStringLiteral("red at %1, %2").arg(x).arg(y);
        }
    }
    return {};
}

} // namespace vlq::test
