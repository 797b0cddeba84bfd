#pragma once
// The databases a test program made on the shared Firebird and PostgreSQL test servers,
// dropped when the program exits (after main returns or exit() is called, so also after a
// failed check), so that repeated runs do not fill the servers' disks.
//
// The drops run in child processes (isql-fb and psql) through fresh attachments, so that they
// need neither Qt nor the client libraries to be usable at exit. Attachments still open on a
// database (the program's own connections, hosts it ran) are ended first. A drop that fails is
// reported on stderr and otherwise ignored; the program's exit status stays the tests' own.
// Only the process that registered a database drops it, never a forked child.
//
// Threads: add from any thread; the drops run at exit.

#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Sentinela::Test {

class CreatedDatabases {
public:
    struct Server {
        std::string host;
        int port = 0;
        std::string user;
        std::string password;
    };

    // A Firebird database, by its path on the server.
    static void addFirebird(const Server& server, const std::string& path);
    // A PostgreSQL database, by its name (any characters: it is quoted when dropped).
    static void addPostgres(const Server& server, const std::string& name);

    CreatedDatabases(const CreatedDatabases&) = delete;
    CreatedDatabases& operator=(const CreatedDatabases&) = delete;

private:
    struct Database {
        Server server;
        std::string name;
    };

    CreatedDatabases();
    ~CreatedDatabases();
    static CreatedDatabases& instance();
    void add(std::vector<Database>& list, const Server& server, const std::string& name);
    void dropFirebird() const;
    void dropPostgres() const;

    const pid_t m_owner;
    std::mutex m_mutex;
    std::vector<Database> m_firebird;
    std::vector<Database> m_postgres;
};

}  // namespace Sentinela::Test
