/*
 * Chooses, creates and enters the folder the program works in, and fills a new one with the sample
 * media. Everything hangs on the process-wide current directory: enterFolder changes it, and
 * addSampleMedia later copies into whatever it is then. enterDataFolder wraps the first steps for
 * the windowed start and reports failure in a box, while main's export and import route calls
 * dataFolderPath and enterFolder itself and prints the error.
 */
#include "app/core/DataFolder.h"

#include "app/core/SetCore.h"
#include "platform/Dialogs.h"
#include "platform/Program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace vlq {

// A relative path is resolved against the current directory, so this has to run before enterFolder
// changes it. From /home/u, "../x" gives /home/x.
QString dataFolderPath(const QString &given)
{
    if (given.isEmpty()) return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir::cleanPath(QDir::current().absoluteFilePath(given));
}

bool enterFolder(const QString &folder, QString *error)
{
    // dataFolderPath passes on an empty path when Qt finds no writable location.
    if (folder.isEmpty()) {
        *error = QStringLiteral("ﾎｰﾑﾌｫﾙﾀﾞが分かりません");
        return false;
    }
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir()) {
        *error = QStringLiteral("ﾌｫﾙﾀﾞではなくﾌｧｲﾙです");
        return false;
    }
    if (!info.exists()) {
        // A folder made here holds the user's own data: for their eyes only.
        // Another start may make it meanwhile; the check below takes that too.
        QDir().mkpath(info.absolutePath());
        QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Asks the disk afresh, since info may hold the answer from before the folder was made. This
    // check also stands in for the ignored results of mkpath and mkdir.
    if (!QFileInfo(folder).isDir()) {
        *error = QStringLiteral("ﾌｫﾙﾀﾞを作成できません");
        return false;
    }
    if (!QDir::setCurrent(folder)) {
        *error = QStringLiteral("ﾌｫﾙﾀﾞに移れません");
        return false;
    }
    return true;
}

bool enterDataFolder(const QString &given)
{
    const QString folder = dataFolderPath(given);
    QString error;
    if (enterFolder(folder, &error)) return true;
    MsgBox(
        withDetail(folder + QStringLiteral("はﾃﾞｰﾀﾌｫﾙﾀﾞとして使用できないため終了します"), error));
    // Control comes back from here, so the caller must return on false, as main does.
    endProgram(1);
    return false;
}

QString sampleMediaFolder(const QString &programFolder)
{
    // The first candidate that is a folder wins, so the installed location goes before the build
    // tree's.
    const QDir program(programFolder);
    for (const QString &candidate :
         {QStringLiteral(VLQ_MEDIA_FROM_BINDIR), QStringLiteral("media")}) {
        const QString folder = QDir::cleanPath(program.absoluteFilePath(candidate));
        if (QFileInfo(folder).isDir()) return folder;
    }
    return {};
}

QStringList copySampleMedia(const QString &from, const QString &to)
{
    QStringList failed;
    const QDir source(from);
    const QDir target(to);
    for (const QString &name : source.entryList(QDir::Files)) {
        const QString copy = target.filePath(name);
        // exists() follows links and is false for a dangling one; the second test keeps such a
        // link from being taken for a free name.
        if (QFileInfo::exists(copy) || QFileInfo(copy).isSymLink()) continue;
        QFile file(source.filePath(name));
        // One failure does not stop the rest; the name is collected for the caller's message.
        if (!file.copy(copy)) {
            failed << name;
            continue;
        }
        // The installed files are read-only; the user's copies are theirs to change.
        QFile::setPermissions(copy, QFile::permissions(copy) | QFile::WriteOwner);
    }
    return failed;
}

// Call it only once the data folder is the current directory. Problems go to stderr alone and do
// not stop the start.
void addSampleMedia(const QString &programFolder)
{
    const QString media = sampleMediaFolder(programFolder);
    if (media.isEmpty()) {
        std::fputs("velquin: no sample media found beside the program; the sample messages play "
                   "without their sounds and picture\n",
                   stderr);
        return;
    }
    const QStringList failed = copySampleMedia(media, QDir::currentPath());
    if (!failed.isEmpty())
        std::fprintf(stderr, "velquin: these sample files could not be copied from %s: %s\n",
                     qUtf8Printable(media), qUtf8Printable(failed.join(QStringLiteral(", "))));
}

} // namespace vlq
