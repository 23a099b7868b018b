/*
 * Lists volumes, folders and files for the media choice, and joins or climbs paths. Folder and
 * file listings share one routine that checks access, filters by a wildcard and sorts; an
 * unreadable folder comes back as a text in the Listing. Paths are handled with '/' inside and
 * handed out with the platform's separators.
 */
#include "frame/logic/FileChoice.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

#include <algorithm>

namespace vlq::filechoice {

Kind kindOf(int mediaKind)
{
    if (mediaKind == 0) return {QStringLiteral("絵選択"), QStringLiteral("*.BMP")};
    return {QStringLiteral("音選択"), QStringLiteral("*.WAV")};
}

namespace {

// On Unix the execute right of a folder is the right to enter it; with read alone its files could
// be listed but not opened.
bool readableFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

QString cannotRead(const QString &path)
{
    return QDir::toNativeSeparators(path) + QStringLiteral("を読み込めません");
}

// Numbers inside names compare by value: A2.BMP comes before A10.BMP.
void sortNames(QStringList &names)
{
    QCollator c;
    c.setNumericMode(true);
    c.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(),
              [&](const QString &a, const QString &b) { return c.compare(a, b) < 0; });
}

// The expression is anchored at both ends: *.BMP matches photo.bmp but not photo.bmp.txt.
QRegularExpression wildcard(const QString &pattern)
{
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                              QRegularExpression::CaseInsensitiveOption);
}

Listing list(const QString &path, QDir::Filters filters, const QString &pattern)
{
    Listing out;
    if (!readableFolder(path)) {
        out.error = cannotRead(path);
        return out;
    }
    const QDir dir(path);
    // QDir::Hidden is not among the filters, so hidden entries stay out.
    const QStringList all = dir.entryList(filters | QDir::NoDotAndDotDot);
    // Made once for the folder: a large folder would otherwise compile it per name.
    const QRegularExpression re = wildcard(pattern);
    for (const QString &name : all) {
        if (pattern.isEmpty() || re.match(name).hasMatch()) out.names << name;
    }
    sortNames(out.names);
    out.ok = true;
    return out;
}

} // namespace

QStringList drives()
{
    QStringList out;
    // Cleaned before the comparison, so that /media/a/ and /media/a count as one path. The native
    // separators therefore come only after the last add.
    auto add = [&](const QString &path) {
        const QString clean = QDir::cleanPath(path);
        if (!clean.isEmpty() && !out.contains(clean) && readableFolder(clean)) out << clean;
    };
    add(QDir::rootPath());
    add(QDir::homePath());
    QStringList others;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady()) others << QDir::cleanPath(volume.rootPath());
    }
    sortNames(others);
    for (const QString &p : std::as_const(others))
        add(p);
    for (QString &p : out)
        p = QDir::toNativeSeparators(p);
    return out;
}

Listing folders(const QString &path)
{
    return list(path, QDir::Dirs, {});
}

Listing files(const QString &path, const QString &pattern)
{
    return list(path, QDir::Files, pattern.isEmpty() ? QStringLiteral("*") : pattern);
}

bool matches(const QString &name, const QString &pattern)
{
    return wildcard(pattern).match(name).hasMatch();
}

QString joinPath(const QString &folder, const QString &name)
{
    QString base = QDir::fromNativeSeparators(folder);
    if (!base.endsWith(u'/')) base += u'/';
    return QDir::toNativeSeparators(base + name);
}

QString parentOf(const QString &path)
{
    QDir dir(QDir::fromNativeSeparators(path));
    // cdUp() also fails when the parent no longer exists; the path then stays as it was.
    if (!dir.cdUp()) return QDir::toNativeSeparators(path);
    return QDir::toNativeSeparators(dir.absolutePath());
}

} // namespace vlq::filechoice
