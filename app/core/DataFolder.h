#pragma once

#include <QString>
#include <QStringList>

namespace vlq {

// The folder that --data-folder works in: the one given (relative to the current
// directory), or with none given the user's data folder (~/.local/share/Velquin).
QString dataFolderPath(const QString &given);

// Makes the folder when it is missing and the current directory, so that the
// database and the media it names by bare file name are found there. False, with
// the reason, when it cannot.
bool enterFolder(const QString &folder, QString *error);

// Works in the data folder from here on. When it cannot, tells the user and ends
// the program; false then.
bool enterDataFolder(const QString &given);

// Where the installed program keeps its sample media: beside the executable's
// folder in share/velquin/media, or in the build tree the media folder beside it.
// Empty when there is neither.
QString sampleMediaFolder(const QString &programFolder);

// Copies every file of `from` into `to` unless a file of that name is there
// already (the user's own file stays). The names that could not be copied.
QStringList copySampleMedia(const QString &from, const QString &to);

// Puts the sample media beside a database just created in the current directory,
// so that the sample messages play their sounds and picture.
void addSampleMedia(const QString &programFolder);

} // namespace vlq
