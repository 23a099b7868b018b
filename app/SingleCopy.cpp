#include "app/SingleCopy.h"

#include "app/core/SetCore.h"
#include "platform/Dialogs.h"
#include "platform/FolderLock.h"
#include "platform/Program.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QWidget>

namespace vlq {

namespace {

FolderLock g_lock;
QString g_folder;
QPointer<QLocalServer> g_server;

// The name the running copy of a folder answers to.
QString serverName(const QString &folder)
{
    return QStringLiteral("velquin-") +
           QString::fromLatin1(
               QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha1)
                   .toHex()
                   .left(20));
}

void comeToFront()
{
    QWidgetList shown;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !w->isModal()) shown << w;
    }
    // A box the user still has to answer goes on top of its window.
    if (QWidget *modal = QApplication::activeModalWidget()) shown << modal;
    for (QWidget *w : shown) {
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->raise();
        w->activateWindow();
    }
}

void listen(const QString &folder)
{
    if (!QCoreApplication::instance()) return;
    const QString name = serverName(folder);
    // The lock is ours: a socket of that name is one a killed copy left.
    QLocalServer::removeServer(name);
    auto *server = new QLocalServer(QCoreApplication::instance());
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket *s = server->nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            s->disconnectFromServer();
        }
        comeToFront();
    });
    if (!server->listen(name)) {
        delete server; // the other copy is then just not brought forward
        return;
    }
    g_server = server;
}

void askToComeToFront(const QString &folder)
{
    QLocalSocket socket;
    socket.connectToServer(serverName(folder));
    if (socket.waitForConnected(2000)) socket.disconnectFromServer();
}

} // namespace

QString databaseFolder()
{
    const QFileInfo db(DB_FILE);
    const QString folder = db.absoluteDir().canonicalPath();
    return folder.isEmpty() ? db.absolutePath() : folder;
}

bool claimFolder()
{
    const QString folder = databaseFolder();
    if (folder == g_folder && g_lock.held()) return true;
    delete g_server.data();
    g_lock.release();
    g_folder.clear();
    // Hidden: the user's folder shows the database and its copies, not the lock.
    const QString lockFile = QDir(folder).filePath(QChar(u'.') + QFileInfo(DB_FILE).fileName() +
                                                   QStringLiteral(".lock"));
    switch (g_lock.lock(lockFile)) {
    case FolderLock::Result::Locked:
        g_folder = folder;
        listen(folder);
        return true;
    case FolderLock::Result::Unavailable:
        return true;
    case FolderLock::Result::HeldElsewhere:
        break;
    }
    MsgBox(QStringLiteral("Velquinはこのﾌｫﾙﾀﾞですでに実行中です､そちらを使って下さい") +
           QStringLiteral("\r\n") + folder + QStringLiteral("\r\n") +
           QStringLiteral("(2つのVelquinで同じ") + DB_FILE +
           QStringLiteral("を変更すると互いの変更を消してしまうため､2つ目は終了します)"));
    askToComeToFront(folder);
    endProgram(1);
    return false;
}

} // namespace vlq
