#pragma once

// Pictures read from files at the size they are shown, and the one cache of them that
// the whole program shares.
//
// A picture is painted at its own size from the top-left corner and cut off at the
// edges of its box, so only that corner is kept: memory follows the box, not the file,
// and every pixel shown is the one the whole picture has there.

#include "platform/MediaFile.h"

#include <QCache>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

namespace vlq {

struct DecodedPicture
{
    FileStamp stamp; // of the file as it was read; size -1 when it could not be opened
    QImage image;    // null when the file is no picture
    QSize fullSize;  // of the whole picture
};

// Reads the top-left part of the picture that a box of the given size shows (the whole
// picture when the box is larger). Touches no shared state: runs on any thread.
DecodedPicture decodePicture(const QString &path, QSize shown);

// Decodes made so far in this process; for tests and measurements.
long long picturesDecoded();

// Relative names are found beside the database, in the current folder.
QString picturePath(const QString &fileName);

// The decoded pictures by path, for the GUI thread; bounded by their pixels.
class PictureCache
{
public:
    // Holds 20 pictures of the full screen (1920 x 1080) and more.
    static constexpr qsizetype kBudgetKiB = 192 * 1024;

    static PictureCache &shared();

    // The picture when a decode of the file as it is now covers a box of that size.
    const QImage *find(const QString &path, const FileStamp &stamp, QSize shown) const;
    void insert(const QString &path, const DecodedPicture &decoded);
    void clear() { m_entries.clear(); }
    qsizetype costKiB() const { return m_entries.totalCost(); }

    // Reads the file through the cache: decoded again only when it changed or a larger
    // part is shown. False when it is not a readable picture or not a regular file.
    bool load(const QString &fileName, QSize shown, QImage *out);

private:
    struct Entry
    {
        FileStamp stamp;
        QImage image;
        QSize fullSize;
    };
    QCache<QString, Entry> m_entries{kBudgetKiB};
};

} // namespace vlq
