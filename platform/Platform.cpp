/*
 * Wraps a few system calls so that callers see Qt types and plain results, with a Windows and a
 * POSIX branch where the two differ. The file and address functions report failure as false or an
 * empty string, without the system's code. Only the lock object keeps state, from its constructor
 * to its destructor.
 */
#include "Platform.h"

#include <QDir>
#include <QFileInfo>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Sentinela::Platform {

QString hostExecutableFolder()
{
#ifdef _WIN32
    wchar_t buffer[32768];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, DWORD(std::size(buffer)));
    const QString exe = QString::fromWCharArray(buffer, int(length));
#else
    // The link is resolved first: its own parent would be /proc/self, not the program's folder.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
#endif
    return QDir::toNativeSeparators(QFileInfo(exe).absolutePath() + QLatin1Char('/'));
}

// The descriptor stays the caller's and must remain open until this object is destroyed, since the
// unlock uses it again.
ExclusiveFileLock::ExclusiveFileLock(int fileDescriptor) : m_fd(fileDescriptor), m_acquired(false)
{
#ifdef _WIN32
    OVERLAPPED whole{};
    m_acquired = LockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(m_fd)),
                            LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole);
#else
    m_acquired = ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
#endif
}

ExclusiveFileLock::~ExclusiveFileLock()
{
    if (!m_acquired)
        return;
#ifdef _WIN32
    OVERLAPPED whole{};
    UnlockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(m_fd)), 0, MAXDWORD, MAXDWORD, &whole);
#else
    ::flock(m_fd, LOCK_UN);
#endif
}

bool writePrivateFile(const QString& path, const QByteArray& content)
{
#ifdef _WIN32
    QFile file(path);  // the user's profile folder is private to the user on Windows
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content) == content.size();
#else
    const QByteArray native = QFile::encodeName(path);
    // This mode counts only for a file created here; the fchmod below narrows one that already
    // existed, before any content goes in.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    qsizetype written = 0;
    while (written < content.size()) {
        // A write may take only a part: with 4 of 10 bytes taken, the next call sends 6 from
        // offset 4.
        const auto n = ::write(fd, content.constData() + written, size_t(content.size() - written));
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        written += n;
    }
    // Some file systems report a failed write only at close.
    return ::close(fd) == 0;
#endif
}

QString firstIPv4AddressOfThisMachine()
{
    // One byte is held back so that a name cut to fit still ends in a zero.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return QString();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found)
        return QString();
    QString address;
    for (const addrinfo* a = found; a && address.isEmpty(); a = a->ai_next) {
        if (a->ai_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
            address = QString::fromLatin1(text);
    }
    freeaddrinfo(found);
    return address;
}

}  // namespace Sentinela::Platform
