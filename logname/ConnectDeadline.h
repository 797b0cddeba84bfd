#pragma once
// A limit on how long a database client library may take to connect to its server.
//
// The Firebird client waits up to three minutes (its ConnectionTimeout) for a server that took
// the connection and does not answer (a server stopped, a port that accepts and says nothing),
// and Qt's driver has no option for less. When the limit passes, the sockets that the client
// opened to the server meanwhile are shut down (not closed: the library still owns them), and
// the connect fails at once, as if the server had gone.
//
// Made by the thread that connects, around the connect only; a thread of its own waits for the
// limit meanwhile, and finish() (or the destructor) stops it: a connect that ended before the
// limit is not touched. Sockets that were open before are never touched.

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace Sentinela {

class ConnectDeadline {
public:
    ConnectDeadline(const QString& host, int port, std::chrono::milliseconds limit);
    ~ConnectDeadline();
    ConnectDeadline(const ConnectDeadline&) = delete;
    ConnectDeadline& operator=(const ConnectDeadline&) = delete;

    // Once the connect returned: stops waiting, and says whether the limit passed first (the
    // connect was cut, or ended just as it was): the connect failed then, whatever the library
    // says.
    bool finish();

private:
    void watch(std::chrono::milliseconds limit);
    void cut() const;

    const QString m_host;
    const int m_port;
    std::set<unsigned long> m_socketsBefore;  // inodes of the sockets open at the start
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_expired = false;
    std::thread m_thread;  // last: starts once the rest is in place
};

}  // namespace Sentinela
