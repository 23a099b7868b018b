#include "frame/VLQ_F.h"

#include "display/VLQ_M.h"
#include "platform/Dialogs.h"
#include "platform/Version.h"

#include <QCloseEvent>
#include <QPointer>

namespace vlq {

namespace {
QPointer<MDIForm1> g_frame;
}

MDIForm1::MDIForm1()
{
    setObjectName(QStringLiteral("MDIForm1"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(applicationTitle() + versionSuffix());
    resize(656, 490);
}

void MDIForm1::closeEvent(QCloseEvent *event)
{
    event->accept();
    showVLQ_M();
}

MDIForm1 *VLQ_F() { return g_frame.data(); }

void showMDIForm1()
{
    if (!g_frame)
        g_frame = new MDIForm1;
    g_frame->show();
}

} // namespace vlq
