/*
 * Sets the format first, so the new text is never parsed as markup.
 */
#include "platform/qt/PlainText.h"

#include <QLabel>

namespace vlq {

void setPlainText(QLabel *label, const QString &text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

} // namespace vlq
