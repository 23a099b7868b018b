#include "display/VLQ_M.h"

#include <QWidget>

namespace vlq {

void showVLQ_M()
{
    auto *w = new QWidget;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setObjectName(QStringLiteral("Form1"));
    w->show();
}

} // namespace vlq
