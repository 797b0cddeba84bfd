#pragma once
// A file that several processes read and write at once, for the recording journal: reads and
// writes at explicit offsets, exclusive advisory locks on single bytes, and the few checks a
// shared file needs (its size, whether its path still names it, syncing its data).
//
// The locks belong to this open file, not to the process: two SharedFiles of one process on the
// same path exclude each other as two processes do, and closing one never drops the other's
// locks (Linux open-file-description locks). A lock ends when it is released, when the object
// is destroyed, or when the process dies (kill -9 included): nothing is ever left locked.
//
// Every failing call returns false (or -1) and keeps the system's error code in lastError();
// errorText() gives it to a person, in Portuguese.
//
// Threads: one object belongs to one thread at a time (it keeps no lock of its own). Available
// on Linux; elsewhere open() fails with ENOSYS.

#include <QDeadlineTimer>
#include <QString>

#include <memory>

namespace Sentinela::Platform {

class SharedFile {
public:
    enum class Mode {
        ReadOnly,         // the file must be there; nothing may be written or locked
        Existing,         // the file must be there
        CreateIfMissing,
    };

    // Opens for reading and writing (ReadOnly: reading). Null on failure, with the system's error code in *error.
    // A file that is created gets the permissions the process's umask leaves of 0666, and
    // *created says so.
    static std::unique_ptr<SharedFile> open(const QString& path, Mode mode, int* error, bool* created = nullptr);
    ~SharedFile();
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;

    // An exclusive lock on the byte at `byte` (which may lie past the end of the file).
    bool tryLock(qint64 byte);
    // Waits for it until the deadline; false when it did not come (lastError() EAGAIN).
    bool lock(qint64 byte, QDeadlineTimer deadline);
    void unlock(qint64 byte) noexcept;

    // The size now, -1 on failure.
    qint64 size();
    // Whether `path` still names this very file (not removed, not replaced by another).
    bool isNamedBy(const QString& path);
    // Reads up to `length` bytes at `offset`: the count read (short only at the end), -1 on failure.
    qint64 read(qint64 offset, char* data, qint64 length);
    // Writes all `length` bytes at `offset`, or fails (a short write keeps its error, ENOSPC
    // when the system gave none).
    bool write(qint64 offset, const char* data, qint64 length);
    bool truncate(qint64 length);
    // The data written so far reaches the disk (fdatasync).
    bool syncData();

    int lastError() const noexcept { return m_error; }

    // Removes the file a path names; true when it is gone (also when it was not there).
    static bool remove(const QString& path, int* error);
    // The folder's entries reach the disk (a file just created there survives a power cut).
    static bool syncFolderOf(const QString& path, int* error);
    // The size of the file a path names, -1 when there is none (or it cannot be read).
    static qint64 sizeOf(const QString& path) noexcept;
    // A system error code as a person reads it: "disco cheio", "permissão negada", ...
    static QString errorText(int error);

private:
    explicit SharedFile(int fd) : m_fd(fd) {}
    bool fail() noexcept;

    int m_fd;
    int m_error = 0;
};

}  // namespace Sentinela::Platform
