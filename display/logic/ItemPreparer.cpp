/*
 * Delivers the next picture from the last result or the shared cache, or else starts a decode
 * aside and answers Pending until a later call finds it done. The file's stamp is taken on each
 * call with a name, so a file changed on disk is decoded anew.
 */
#include "display/logic/ItemPreparer.h"

#include "platform/PictureFiles.h"
#include "platform/Runtime.h"

#include <QFile>

namespace vlq {

bool ItemPreparer::covers(const Done &d, const QString &path, const FileStamp &stamp,
                          QSize shown) const
{
    if (d.image.isNull() || d.path != path || !(d.stamp == stamp)) return false;
    // A picture is never needed larger than its file: 800x600 shown at 1920x1080 is covered by
    // 800x600.
    const QSize needed = shown.boundedTo(d.fullSize);
    return d.image.width() >= needed.width() && d.image.height() >= needed.height();
}

ItemPreparer::State ItemPreparer::prepare(const QString &fileName, QSize shown, QImage *out)
{
    if (fileName.isEmpty()) return State::Failed;
    const QString path = picturePath(fileName);
    FileStamp stamp;
    if (!openRegularFile(path, &stamp)) return State::Failed;
    if (covers(m_last, path, stamp, shown)) {
        if (out) *out = m_last.image;
        return State::Ready;
    }
    if (const QImage *known = PictureCache::shared().find(path, stamp, shown)) {
        if (out) *out = *known;
        return State::Ready;
    }
    // A file that failed is not decoded again until its stamp changes or discard() forgets it.
    if (const auto f = m_failed.constFind(path); f != m_failed.cend() && *f == stamp)
        return State::Failed;
    // A running decode serves this request only if it was asked for at least this size both ways.
    if (const auto w = m_inFlight.constFind(path);
        w != m_inFlight.cend() && w->width() >= shown.width() && w->height() >= shown.height())
        return State::Pending;
    m_inFlight.insert(path, shown);
    std::weak_ptr<bool> alive = m_alive;
    const unsigned generation = m_generation;
    runtime().runAside([this, alive, generation, path, shown]() -> std::function<void()> {
        DecodedPicture decoded = decodePicture(path, shown);
        return [this, alive, generation, path, decoded = std::move(decoded)] {
            // The expiry test has to come first, because m_generation may only be read while this
            // object still exists.
            if (alive.expired() || generation != m_generation) return;
            m_inFlight.remove(path);
            if (decoded.image.isNull()) {
                m_failed.insert(path, decoded.stamp);
                return;
            }
            m_failed.remove(path);
            PictureCache::shared().insert(path, decoded);
            m_last = {path, decoded.stamp, decoded.image, decoded.fullSize};
        };
    });
    return State::Pending;
}

void ItemPreparer::discard()
{
    // Running decodes carry the old number, so their results are dropped on return; m_last stays
    // usable.
    ++m_generation;
    m_inFlight.clear();
    m_failed.clear();
}

int nextItemIndex(int index, const std::array<QString, 20> &texts)
{
    const int next = index + 1;
    return next > 19 || texts.at(std::size_t(next)).isEmpty() ? 0 : next;
}

} // namespace vlq
