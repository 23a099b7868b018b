#include "platform/FolderLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vlq {

FolderLock::Result FolderLock::lock(const QString &file)
{
    release();
    const QByteArray path = QFile::encodeName(file);
    // A copy that ends removes the file; one that opened it just before then locks a
    // file without a name, so the lock counts only while the name is still its file.
    for (int attempt = 0; attempt < 10; ++attempt) {
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return Result::Unavailable;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? Result::HeldElsewhere : Result::Unavailable;
        }
        struct stat opened = {}, named = {};
        if (::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            // Another user of the same folder may lock it too.
            ::fchmod(fd, 0666);
            m_fd = fd;
            m_file = file;
            return Result::Locked;
        }
        ::close(fd);
    }
    return Result::Unavailable;
}

void FolderLock::release()
{
    if (m_fd < 0) return;
    ::unlink(QFile::encodeName(m_file).constData());
    ::close(m_fd);
    m_fd = -1;
    m_file.clear();
}

} // namespace vlq
