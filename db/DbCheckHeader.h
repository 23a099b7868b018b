#pragma once

#include <QByteArrayView>
#include <QString>

namespace vlq {

// What the first bytes of a database file say about the whole file.
struct FileHeaderCheck
{
    // Why the file cannot be a whole database, in the program's words; empty when it can.
    QString problem;
    // The header cannot tell whether the file is whole (its changes are kept in a log
    // beside it, or an old writer left no page count): only reading every page can.
    bool undecided = false;
};

// Bytes of the header that checkFileHeader reads.
inline constexpr qsizetype kFileHeaderSize = 100;

// Checks the header and the size of an engine file without reading its pages: the
// format, the page size, and the page count against the size, which a cut or a
// damaged header breaks.
FileHeaderCheck checkFileHeader(QByteArrayView header, qint64 fileSize);

} // namespace vlq
