/*
 * Decodes pictures, where possible only the top-left part a box shows, and keeps the results by
 * absolute path. load() opens the file for its stamp, asks find() for an unchanged and large
 * enough image, and otherwise decodes and hands the result to insert(). A decode carries the stamp
 * of the descriptor it read from, so a file replaced in between is kept under its own stamp.
 */
#include "platform/PictureFiles.h"

#include "platform/AppContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <atomic>

namespace vlq {

namespace {
std::atomic<long long> g_decodes{0};
} // namespace

long long picturesDecoded()
{
    return g_decodes.load();
}

QString picturePath(const QString &fileName)
{
    // Relative names follow the current folder, so the cache key changes with it.
    return QFileInfo(QDir::current(), fileName).absoluteFilePath();
}

DecodedPicture decodePicture(const QString &path, QSize shown)
{
    DecodedPicture out;
    const std::unique_ptr<QFile> file = openRegularFile(path, &out.stamp);
    if (!file) return out;
    // Counts attempts: a file that then fails to decode is included, a refused one is not.
    ++g_decodes;
    if (const auto &hook = appContext().onDecode) hook(path);
    QImageReader reader(file.get());
    reader.setDecideFormatFromContent(true);
    out.fullSize = reader.size();
    // Only the corner the box shows; a turned picture is read whole, as its corner
    // after the turn is another part of the file.
    const bool turned =
        reader.autoTransform() && reader.transformation() != QImageIOHandler::TransformationNone;
    // A 1920x1080 file in an 800x1200 box is clipped to 800x1080.
    if (out.fullSize.isValid() && !turned && !shown.isEmpty() &&
        (shown.width() < out.fullSize.width() || shown.height() < out.fullSize.height()))
        reader.setClipRect(QRect(QPoint(0, 0), shown.boundedTo(out.fullSize)));
    out.image = reader.read();
    if (!out.image.isNull() && !out.fullSize.isValid()) out.fullSize = out.image.size();
    return out;
}

PictureCache &PictureCache::shared()
{
    static PictureCache cache;
    return cache;
}

const QImage *PictureCache::find(const QString &path, const FileStamp &stamp, QSize shown) const
{
    const Entry *e = m_entries.object(path);
    if (!e || !(e->stamp == stamp)) return nullptr;
    // A whole 100x100 picture serves an 800x600 box, as needed shrinks to 100x100; a 400x300 clip
    // of a 1920x1080 file does not.
    const QSize needed = shown.boundedTo(e->fullSize);
    if (e->image.width() < needed.width() || e->image.height() < needed.height()) return nullptr;
    return &e->image;
}

void PictureCache::insert(const QString &path, const DecodedPicture &decoded)
{
    if (decoded.image.isNull()) return;
    // A larger part of the same file already kept stays.
    if (const Entry *e = m_entries.object(path); e && e->stamp == decoded.stamp &&
                                                 e->image.width() >= decoded.image.width() &&
                                                 e->image.height() >= decoded.image.height())
        return;
    // The cost is in KiB, at least 1 so that a tiny image still counts.
    m_entries.insert(path, new Entry{decoded.stamp, decoded.image, decoded.fullSize},
                     qMax<qsizetype>(1, decoded.image.sizeInBytes() / 1024));
}

bool PictureCache::load(const QString &fileName, QSize shown, QImage *out)
{
    if (fileName.isEmpty()) return false;
    const QString path = picturePath(fileName);
    FileStamp stamp;
    if (!openRegularFile(path, &stamp)) return false;
    if (const QImage *known = find(path, stamp, shown)) {
        *out = *known;
        return true;
    }
    const DecodedPicture decoded = decodePicture(path, shown);
    // Failures are not kept, so the next load decodes again.
    if (decoded.image.isNull()) return false;
    insert(path, decoded);
    *out = decoded.image;
    return true;
}

} // namespace vlq
