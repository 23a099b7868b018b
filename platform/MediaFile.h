#pragma once

#include <QHash>
#include <QString>

#include <memory>

class QFile;

namespace vlq {

// A media file as it was when it was last read.
struct FileStamp
{
    long long size = -1;
    long long modifiedNs = 0;
    unsigned long long inode = 0;
    bool operator==(const FileStamp &) const = default;
};

// Opens a file for reading only when it is a regular file: a named pipe, a device or
// a folder is refused at once instead of blocking the program. stamp, when given,
// receives the file's size and modification time.
std::unique_ptr<QFile> openRegularFile(const QString &path, FileStamp *stamp = nullptr);

// Decides when the sound files are read: once, and again after they changed.
class SoundFiles
{
public:
    // Larger than any sound played at a period; such a file is not read into memory.
    static constexpr long long kLargestSound = 64LL * 1024 * 1024;

    enum class Use {
        None,   // missing, not a regular file or too large: plays nothing
        Reload, // never read, or changed since: read it (again)
        Loaded  // as it was read: play what was read
    };
    Use check(const QString &path);

private:
    QHash<QString, FileStamp> m_read;
};

} // namespace vlq
