#pragma once

// What the picture and sound file choice lists: the readable volumes, the
// folders of a folder and the files that match the pattern of the media kind.

#include <QString>
#include <QStringList>

namespace vlq::filechoice {

struct Kind
{
    QString caption;
    QString pattern;
};
// 0 = picture, anything else = sound.
Kind kindOf(int mediaKind);

// The root and the home folder first, then every other mounted volume that
// the user can read; no path twice.
QStringList drives();

struct Listing
{
    bool ok = false;
    QString error;     // the text for the user when !ok
    QStringList names; // sorted by name
};

// Sub-folders of a folder (without . and ..).
Listing folders(const QString &path);
// Files of a folder whose names match the pattern, letter case ignored.
Listing files(const QString &path, const QString &pattern);

bool matches(const QString &name, const QString &pattern);

// The folder and the file name joined by the platform's separator; an empty
// name gives the folder followed by the separator.
QString joinPath(const QString &folder, const QString &name);

// The parent folder, or the path itself at the top of its volume.
QString parentOf(const QString &path);

} // namespace vlq::filechoice
