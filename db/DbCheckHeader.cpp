#include "db/DbCheckHeader.h"

#include <cstring>

namespace vlq {

namespace {

quint32 bigEndian(QByteArrayView b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

QString sizes(qint64 fileSize, qint64 expected)
{
    return QStringLiteral("(%1ﾊﾞｲﾄ､ﾍｯﾀﾞｰによれば%2ﾊﾞｲﾄ)").arg(fileSize).arg(expected);
}

} // namespace

FileHeaderCheck checkFileHeader(QByteArrayView header, qint64 fileSize)
{
    FileHeaderCheck r;
    static constexpr char kMagic[] = "SQLite format 3"; // and its terminating zero
    if (header.size() < kFileHeaderSize || fileSize < kFileHeaderSize) {
        r.problem = QStringLiteral("ﾌｧｲﾙがﾍｯﾀﾞｰの途中で切れています");
        return r;
    }
    if (std::memcmp(header.data(), kMagic, sizeof kMagic) != 0) {
        r.problem = QStringLiteral("SQLiteのﾃﾞｰﾀﾍﾞｰｽではありません");
        return r;
    }
    quint32 pageSize = bigEndian(header, 16, 2);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) {
        r.problem = QStringLiteral("ﾍｯﾀﾞｰのﾍﾟｰｼﾞの大きさ(%1)が不正です").arg(pageSize);
        return r;
    }
    const int writeVersion = quint8(header.at(18)), readVersion = quint8(header.at(19));
    if (writeVersion == 2 || readVersion == 2) {
        r.undecided = true;
        return r;
    }
    // The engine trusts the page count only when it was written together with the
    // change counter; otherwise it takes the file's size, which must be whole pages.
    const quint32 pages = bigEndian(header, 28, 4);
    const bool countValid = pages != 0 && bigEndian(header, 24, 4) == bigEndian(header, 92, 4);
    if (countValid) {
        const qint64 expected = qint64(pages) * pageSize;
        if (fileSize < expected)
            r.problem = QStringLiteral("ﾌｧｲﾙが途中で切れています") + sizes(fileSize, expected);
        else if (fileSize > expected)
            // The engine reads no further than the count; whether the rest matters takes the
            // full check, which accepted such a file before.
            r.undecided = true;
    } else if (fileSize % pageSize != 0) {
        r.problem = QStringLiteral("ﾌｧｲﾙがﾍﾟｰｼﾞの途中で切れています(%1ﾊﾞｲﾄ､ﾍﾟｰｼﾞは%2ﾊﾞｲﾄ)")
                        .arg(fileSize)
                        .arg(pageSize);
    } else {
        r.undecided = true;
    }
    return r;
}

} // namespace vlq
