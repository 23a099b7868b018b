/*
 * Opens media files through a descriptor checked to be a regular file, and compares stamps to tell
 * when a sound must be read again.
 */
#include "platform/MediaFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vlq {

std::unique_ptr<QFile> openRegularFile(const QString &path, FileStamp *stamp)
{
    if (path.isEmpty()) return nullptr;
    // Without O_NONBLOCK, opening a named pipe waits for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st = {};
    // Asked of the descriptor, not the path, so the file checked is the one read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    if (stamp) {
        stamp->size = st.st_size;
        stamp->modifiedNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
        stamp->inode = st.st_ino;
    }
    return file;
}

SoundFiles::Use SoundFiles::check(const QString &path)
{
    FileStamp stamp;
    if (!openRegularFile(path, &stamp) || stamp.size > kLargestSound) {
        // Forgotten, so a file that returns is reloaded even with the same stamp.
        m_read.remove(path);
        return Use::None;
    }
    const auto it = m_read.constFind(path);
    if (it != m_read.cend() && *it == stamp) return Use::Loaded;
    // Stored before the caller has read anything, so Reload is not repeated for this stamp.
    m_read.insert(path, stamp);
    return Use::Reload;
}

} // namespace vlq
