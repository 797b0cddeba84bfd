/*
 * Compares the process's sockets before and during a connect, and shuts down the new ones that
 * lead to the server once the limit passes. The constructor notes the open inodes before it starts
 * the thread; watch() then sleeps until finish() sets m_done or the time runs out. cut() runs with
 * m_mutex held, so finish() cannot return while sockets are being picked. The descriptors come
 * from /proc/self/fd, so this needs Linux.
 */
#include "ConnectDeadline.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <dirent.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace Sentinela {

namespace {

// The process's sockets: descriptor and inode.
std::vector<std::pair<int, unsigned long>> openSockets()
{
    std::vector<std::pair<int, unsigned long>> sockets;
    DIR* const folder = ::opendir("/proc/self/fd");
    if (!folder)
        return sockets;
    // Reading the folder takes a descriptor that is listed there too; it is left out.
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // "." and ".." are not numbers: strtol() stops at their first character.
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        struct stat info {};
        if (::fstat(int(fd), &info) == 0 && S_ISSOCK(info.st_mode))
            sockets.emplace_back(int(fd), static_cast<unsigned long>(info.st_ino));
    }
    ::closedir(folder);
    return sockets;
}

// An address as family and bytes, IPv4 inside IPv6 taken as IPv4, and its port.
struct Endpoint {
    int family = AF_UNSPEC;
    std::string address;
    int port = 0;
};

// Another family, such as a Unix socket, comes back as AF_UNSPEC, which cut() skips.
Endpoint endpointOf(const sockaddr* address)
{
    Endpoint endpoint;
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        endpoint.family = AF_INET;
        endpoint.address.assign(reinterpret_cast<const char*>(&v4->sin_addr), sizeof v4->sin_addr);
        endpoint.port = ntohs(v4->sin_port);
    } else if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        endpoint.port = ntohs(v6->sin6_port);
        if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr)) {
            endpoint.family = AF_INET;
            // The IPv4 part is bytes 12 to 15 of the 16; alone, it can equal an AF_INET address
            // from getaddrinfo().
            endpoint.address.assign(reinterpret_cast<const char*>(&v6->sin6_addr) + 12, 4);
        } else {
            endpoint.family = AF_INET6;
            endpoint.address.assign(reinterpret_cast<const char*>(&v6->sin6_addr), sizeof v6->sin6_addr);
        }
    }
    return endpoint;
}

// The addresses a host name stands for (empty when it does not resolve).
std::vector<Endpoint> addressesOf(const QString& host)
{
    std::vector<Endpoint> result;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // One socket type, or an address could be listed once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0)
        return result;
    for (const addrinfo* a = found; a; a = a->ai_next)
        result.push_back(endpointOf(a->ai_addr));
    ::freeaddrinfo(found);
    return result;
}

}  // namespace

ConnectDeadline::ConnectDeadline(const QString& host, int port, std::chrono::milliseconds limit)
    : m_host(host), m_port(port)
{
    // Inodes, because a descriptor number closed meanwhile can be given to a new socket.
    for (const auto& [fd, inode] : openSockets())
        m_socketsBefore.insert(inode);
    m_thread = std::thread([this, limit] { watch(limit); });
}

ConnectDeadline::~ConnectDeadline()
{
    finish();
}

bool ConnectDeadline::finish()
{
    {
        const std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_wake.notify_all();
    // A second call, as from the destructor, finds nothing to join and gives the same answer. The
    // join also makes m_expired readable without the lock.
    if (m_thread.joinable())
        m_thread.join();
    return m_expired;
}

void ConnectDeadline::watch(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    // The predicate ignores spurious wakes and sees an m_done set before the wait began.
    if (m_wake.wait_for(lock, limit, [this] { return m_done; }))
        return;
    // Still under the lock: the connect has not returned to the destructor yet.
    m_expired = true;
    cut();
}

void ConnectDeadline::cut() const
{
    const std::vector<Endpoint> server = addressesOf(m_host);
    for (const auto& [fd, inode] : openSockets()) {
        if (m_socketsBefore.count(inode))
            continue;
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        // Fails for a socket without a peer, such as a listening one.
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
            continue;
        const Endpoint endpoint = endpointOf(reinterpret_cast<const sockaddr*>(&peer));
        if (endpoint.family == AF_UNSPEC || endpoint.port != m_port)
            continue;
        // When the host did not resolve, the port alone decides.
        bool toServer = server.empty();
        for (const Endpoint& address : server)
            toServer = toServer || (address.family == endpoint.family && address.address == endpoint.address);
        if (toServer)
            ::shutdown(fd, SHUT_RDWR);
    }
}

}  // namespace Sentinela
