#pragma once

// The entry that starts the program at login (an XDG autostart desktop entry).

#include <QString>
#include <QStringList>

namespace vlq {

// How the program was started, so that the login starts it the same way.
struct StartedAs
{
    QString program;  // the executable, absolute
    QStringList args; // --data-folder or --data-folder=DIR, when given
    QString folder;   // the folder it runs in without --data-folder
};

// $XDG_CONFIG_HOME/autostart/velquin.desktop (~/.config when unset or relative).
QString autostartEntryPath();
// One argument as an Exec line takes it (quoted when it holds a reserved character).
QString execArgument(const QString &arg);
// The entry's text.
QString autostartEntry(const StartedAs &how);
// Writes or removes the entry; false with the reason in *error.
bool setAutostart(bool on, const StartedAs &how, QString *error = nullptr);

} // namespace vlq
