#pragma once

// Names from a pack as the program's messages show them.

#include <QString>
#include <QStringList>

namespace vlq::pack::text {

// A name as a message shows it: control characters (which could move a
// terminal's cursor or split a line) as U+FFFD, and cut after 80 characters.
QString shownName(const QString &name);
// Names joined by "､", at most ten of them.
QString shownList(const QStringList &names);

// The words of a refused import: the pack's file name, why, and that nothing changed.
QString refusal(const QString &packFile, const QString &reason);

} // namespace vlq::pack::text
