/*
 * Turns off Qt's X11 shared memory through the environment, unless already set.
 */
#include "platform/qt/ScreenConnection.h"

#include <QByteArray>
#include <QtGlobal>

namespace vlq {

void prepareScreenConnection()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", QByteArray("1"));
}

} // namespace vlq
