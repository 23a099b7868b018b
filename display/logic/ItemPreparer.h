#pragma once

// Makes the display's next picture ready while the current item and the interval
// run, so that its onset is only a show. The decode runs aside (off the GUI
// thread); its result comes back on the event loop into the program's picture cache.

#include "platform/MediaFile.h"

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

#include <array>
#include <memory>

namespace vlq {

class ItemPreparer
{
public:
    enum class State {
        Ready,  // *out holds the picture of the file as it is now
        Failed, // no readable picture: the previous one stays
        Pending // its decode runs; asked again after the next activity
    };
    // What to show for the file at that size; starts its decode when nothing covers it.
    State prepare(const QString &fileName, QSize shown, QImage *out = nullptr);
    // A stop, a restart or a step change: what is still on its way is not used.
    void discard();
    // Decodes started since the last discard that have not come back.
    int pending() const { return int(m_inFlight.size()); }

private:
    struct Done
    {
        QString path;
        FileStamp stamp;
        QImage image;
        QSize fullSize;
    };
    bool covers(const Done &d, const QString &path, const FileStamp &stamp, QSize shown) const;

    unsigned m_generation = 0;
    QHash<QString, QSize> m_inFlight;   // by path: the size asked for
    QHash<QString, FileStamp> m_failed; // files that were no picture, as they were
    Done m_last;                        // kept also when the cache cannot take it
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The item after index: the next one, or the first after the last or before an empty one.
int nextItemIndex(int index, const std::array<QString, 20> &texts);

} // namespace vlq
