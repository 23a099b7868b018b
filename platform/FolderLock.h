#pragma once

#include <QString>

namespace vlq {

// An exclusive lock on a file, held for as long as this object holds it. The
// system lets it go when the process ends, however it ends, so a killed copy
// never leaves a lock behind.
class FolderLock final
{
public:
    enum class Result {
        Locked,        // this process holds it
        HeldElsewhere, // another process holds it
        Unavailable,   // the file can neither be made nor opened (a folder nobody may write)
    };

    FolderLock() = default;
    ~FolderLock() { release(); }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    Result lock(const QString &file);
    // Removes the file and lets the lock go.
    void release();
    bool held() const { return m_fd >= 0; }
    QString file() const { return m_file; }

private:
    int m_fd = -1;
    QString m_file;
};

} // namespace vlq
