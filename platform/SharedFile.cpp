/*
 * Does positioned I/O and byte locking on one descriptor, which open() obtains and the destructor
 * closes. Each read and write carries its own offset, so no file position is shared. Reads,
 * writes, locks, truncation and data syncs are repeated when a signal interrupts them; other
 * failures leave their code in m_error, which a later success does not clear. remove() and
 * syncFolderOf() work on paths and give the code through the caller's pointer instead. Outside
 * Linux open() fails with ENOSYS.
 */
#include "SharedFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef __linux__
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::SharedFile)
};

}  // namespace
#endif

namespace Sentinela::Platform {

QString SharedFile::errorText(int error)
{
    switch (error) {
    case ENOSPC:
        return Texto::tr("disco cheio");
#ifdef EDQUOT
    case EDQUOT:
        return Texto::tr("cota de disco esgotada");
#endif
    case EACCES:
    case EPERM:
        return Texto::tr("permissão negada");
    case EROFS:
        return Texto::tr("sistema de arquivos somente para leitura");
    case ENOENT:
        return Texto::tr("arquivo ou pasta inexistente");
    case ENOTDIR:
        return Texto::tr("um componente do caminho não é uma pasta");
    case EISDIR:
        return Texto::tr("o caminho é uma pasta");
    case EIO:
        return Texto::tr("erro de entrada e saída do disco");
    case EFBIG:
        return Texto::tr("arquivo grande demais");
    case EMFILE:
    case ENFILE:
        return Texto::tr("arquivos abertos demais");
    case EAGAIN:
        return Texto::tr("o arquivo está bloqueado por outro processo");
    case ENOSYS:
        return Texto::tr("não disponível neste sistema");
    case ENAMETOOLONG:
        return Texto::tr("caminho longo demais");
    default:
        // A code without a wording of its own keeps its number and the system's text, so it can
        // still be looked up.
        return Texto::tr("erro %1 do sistema (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

#ifdef __linux__

namespace {

// Takes or releases one byte without waiting. The caller learns the reason of a failure from errno
// and must read it before any other system call.
bool setLock(int fd, qint64 byte, short type)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = off_t(byte);
    range.l_len = 1;
    range.l_pid = 0;  // required by open-file-description locks
    int result;
    do {
        // Plain F_SETLK would tie the lock to the process: closing any other descriptor of the
        // same file would then drop it.
        result = ::fcntl(fd, F_OFD_SETLK, &range);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

}  // namespace

std::unique_ptr<SharedFile> SharedFile::open(const QString& path, Mode mode, int* error, bool* created)
{
    const QByteArray native = QFile::encodeName(path);
    const int flags = (mode == Mode::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    int fd = -1;
    if (created)
        *created = false;
    // Creation goes in two steps so that *created is exact: O_EXCL succeeds for one process only,
    // and the others get EEXIST and open the file plainly. If it vanished between the steps,
    // ENOENT starts another round. The bound keeps a file that is endlessly created and removed
    // from holding the caller here; the last ENOENT is then the error given.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        if (mode == Mode::CreateIfMissing) {
            do {
                fd = ::open(native.constData(), flags | O_CREAT | O_EXCL, 0666);
            } while (fd < 0 && errno == EINTR);
            if (fd >= 0) {
                if (created)
                    *created = true;
                break;
            }
            if (errno != EEXIST)
                break;
        }
        do {
            fd = ::open(native.constData(), flags);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != ENOENT || mode != Mode::CreateIfMissing)
            break;  // else removed in between: create it after all
    }
    if (fd < 0) {
        if (error)
            *error = errno;
        return nullptr;
    }
    return std::unique_ptr<SharedFile>(new SharedFile(fd));
}

SharedFile::~SharedFile()
{
    ::close(m_fd);  // releases this file's locks
}

bool SharedFile::fail() noexcept
{
    // errno lasts only until another call changes it, so this must directly follow the call that
    // failed.
    m_error = errno;
    return false;
}

bool SharedFile::tryLock(qint64 byte)
{
    if (setLock(m_fd, byte, F_WRLCK))
        return true;
    // The system may refuse a held lock with either code; both become EAGAIN, the one value lock()
    // takes as a reason to go on waiting.
    m_error = (errno == EACCES) ? EAGAIN : errno;
    return false;
}

bool SharedFile::lock(qint64 byte, QDeadlineTimer deadline)
{
    // Polled: a blocking wait cannot be bounded without a signal, and signals belong to the host.
    unsigned long pauseUs = 50;
    // The first try comes before the deadline is looked at, so an expired deadline still gets one
    // attempt. The pauses run 50, 100, 200, 400, 800, 1600 and then 2000 microseconds, and the
    // last one may end a little past the deadline.
    for (;;) {
        if (tryLock(byte))
            return true;
        if (m_error != EAGAIN || deadline.hasExpired())
            return false;
        QThread::usleep(pauseUs);
        pauseUs = std::min<unsigned long>(pauseUs * 2, 2000);
    }
}

void SharedFile::unlock(qint64 byte) noexcept
{
    setLock(m_fd, byte, F_UNLCK);
}

qint64 SharedFile::size()
{
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        fail();
        return -1;
    }
    return qint64(info.st_size);
}

bool SharedFile::isNamedBy(const QString& path)
{
    struct stat mine {};
    struct stat named {};
    if (::fstat(m_fd, &mine) != 0)
        return fail();
    if (::stat(QFile::encodeName(path).constData(), &named) != 0)
        return fail();
    // Device and inode together identify a file. Another file under the path gives false without
    // touching m_error, while a missing one leaves ENOENT there.
    return mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

qint64 SharedFile::read(qint64 offset, char* data, qint64 length)
{
    qint64 done = 0;
    // pread may give less than asked before the end, so only a 0 counts as the end of the file.
    // Asking for 100 bytes at offset 50 of a 120-byte file returns 70.
    while (done < length) {
        const ssize_t n = ::pread(m_fd, data + done, size_t(length - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail();
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool SharedFile::write(qint64 offset, const char* data, qint64 length)
{
    qint64 done = 0;
    // A failure part way leaves the first `done` bytes in the file; the caller cannot tell how
    // many and must treat the whole range as unknown.
    while (done < length) {
        const ssize_t n = ::pwrite(m_fd, data + done, size_t(length - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail();
        }
        if (n == 0) {
            m_error = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

bool SharedFile::truncate(qint64 length)
{
    int result;
    do {
        result = ::ftruncate(m_fd, off_t(length));
    } while (result != 0 && errno == EINTR);
    return result == 0 || fail();
}

bool SharedFile::syncData()
{
    int result;
    do {
        result = ::fdatasync(m_fd);
    } while (result != 0 && errno == EINTR);
    return result == 0 || fail();
}

bool SharedFile::remove(const QString& path, int* error)
{
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return true;
    if (error)
        *error = errno;
    return false;
}

bool SharedFile::syncFolderOf(const QString& path, int* error)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        // The code is copied before close, which could change errno.
        if (error)
            *error = errno;
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

qint64 SharedFile::sizeOf(const QString& path) noexcept
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return qint64(info.st_size);
}

#else  // no open-file-description locks: the journal is not available

// No object is ever made here, so the member functions below only satisfy the linker. remove() and
// sizeOf() are static and still work, through QFile.
std::unique_ptr<SharedFile> SharedFile::open(const QString&, Mode, int* error, bool*)
{
    if (error)
        *error = ENOSYS;
    return nullptr;
}
SharedFile::~SharedFile() = default;
bool SharedFile::fail() noexcept { return false; }
bool SharedFile::tryLock(qint64) { return false; }
bool SharedFile::lock(qint64, QDeadlineTimer) { return false; }
void SharedFile::unlock(qint64) noexcept {}
qint64 SharedFile::size() { return -1; }
bool SharedFile::isNamedBy(const QString&) { return false; }
qint64 SharedFile::read(qint64, char*, qint64) { return -1; }
bool SharedFile::write(qint64, const char*, qint64) { return false; }
bool SharedFile::truncate(qint64) { return false; }
bool SharedFile::syncData() { return false; }
bool SharedFile::remove(const QString& path, int*) { return QFile::remove(path) || !QFile::exists(path); }
bool SharedFile::syncFolderOf(const QString&, int*) { return false; }
qint64 SharedFile::sizeOf(const QString& path) noexcept
{
    QFile file(path);
    return file.exists() ? file.size() : -1;
}

#endif

}  // namespace Sentinela::Platform
