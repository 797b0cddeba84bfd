#pragma once
// The few operating-system services the library needs, behind one portable interface.
// Everything system-specific lives in Platform.cpp.

#include <QString>

namespace Sentinela::Platform {

// Folder of the running program's executable (the host, not this library), with a trailing
// separator. Works without a QCoreApplication.
QString hostExecutableFolder();

// An exclusive, non-blocking advisory lock on an open file, released on destruction.
class ExclusiveFileLock {
public:
    explicit ExclusiveFileLock(int fileDescriptor);
    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;
    bool acquired() const { return m_acquired; }

private:
    int m_fd;
    bool m_acquired;
};

// Creates (or truncates) a file readable and writable by the current user only.
bool writePrivateFile(const QString& path, const QByteArray& content);

// The first IPv4 address this machine's own name resolves to (the resolver's order: the hosts
// file, then DNS), as dotted digits; empty when it resolves to none. Any thread.
QString firstIPv4AddressOfThisMachine();

}  // namespace Sentinela::Platform
