#include "CreatedDatabases.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Sentinela::Test {

namespace {

// How long a drop tool may take before it is killed: the program must still exit.
constexpr int kToolSeconds = 120;

// text between quote characters, a quote inside doubled (SQL literals and identifiers).
std::string quoted(const std::string& text, char quote)
{
    std::string result(1, quote);
    for (const char c : text) {
        result += c;
        if (c == quote)
            result += quote;
    }
    result += quote;
    return result;
}

bool writeAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Runs program with arguments and extra environment entries ("NAME=value", replacing the
// inherited ones of the same name), feeding it script on its standard input; its standard
// output goes to /dev/null, its errors to ours. Returns its exit status, or -1 when it could
// not be started, was killed or took too long.
int runTool(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            const std::string& script)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    std::vector<char*> envp;
    for (char** entry = environ; entry && *entry; ++entry) {
        bool replaced = false;
        for (const std::string& own : environment)
            replaced = replaced || std::strncmp(*entry, own.c_str(), own.find('=') + 1) == 0;
        if (!replaced)
            envp.push_back(*entry);
    }
    for (const std::string& own : environment)
        envp.push_back(const_cast<char*>(own.c_str()));
    envp.push_back(nullptr);

    int input[2];
    if (::pipe2(input, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    if (spawned != 0) {
        ::close(input[1]);
        return -1;
    }

    // A tool that dies early must not take this program with it by SIGPIPE.
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    writeAll(input[1], script);
    ::close(input[1]);
    ::sigaction(SIGPIPE, &previous, nullptr);

    int status = 0;
    const timespec pause{0, 20 * 1000 * 1000};
    for (int waited = 0;; ++waited) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0 && errno != EINTR)
            return -1;
        if (waited >= kToolSeconds * 50) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        ::nanosleep(&pause, nullptr);
    }
}

bool sameServer(const CreatedDatabases::Server& a, const CreatedDatabases::Server& b)
{
    return a.host == b.host && a.port == b.port && a.user == b.user && a.password == b.password;
}

}  // namespace

CreatedDatabases::CreatedDatabases() : m_owner(::getpid()) {}

CreatedDatabases::~CreatedDatabases()
{
    if (::getpid() != m_owner)
        return;
    const std::lock_guard<std::mutex> lock(m_mutex);
    dropFirebird();
    dropPostgres();
}

CreatedDatabases& CreatedDatabases::instance()
{
    static CreatedDatabases databases;
    return databases;
}

void CreatedDatabases::addFirebird(const Server& server, const std::string& path)
{
    CreatedDatabases& databases = instance();
    databases.add(databases.m_firebird, server, path);
}

void CreatedDatabases::addPostgres(const Server& server, const std::string& name)
{
    CreatedDatabases& databases = instance();
    databases.add(databases.m_postgres, server, name);
}

void CreatedDatabases::add(std::vector<Database>& list, const Server& server, const std::string& name)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    list.push_back({server, name});
}

void CreatedDatabases::dropFirebird() const
{
    if (m_firebird.empty())
        return;
    // One isql run for all: it goes on after a failed statement. Firebird refuses to drop a
    // database that has other attachments, so they are ended first.
    std::string script;
    for (const Database& database : m_firebird) {
        const std::string target =
            database.server.host + '/' + std::to_string(database.server.port) + ':' + database.name;
        script += "connect " + quoted(target, '\'') + " user " + quoted(database.server.user, '\'') + " password " +
                  quoted(database.server.password, '\'') + ";\n";
        script += "delete from mon$attachments where mon$attachment_id <> current_connection;\ncommit;\n";
        script += "drop database;\n";
    }
    if (runTool({"isql-fb", "-q"}, {}, script) != 0)
        std::fprintf(stderr, "Some of the %zu Firebird test databases could not be dropped (see above).\n",
                     m_firebird.size());
}

void CreatedDatabases::dropPostgres() const
{
    // One psql run per server; every statement on its own, as DROP DATABASE needs.
    std::vector<bool> done(m_postgres.size(), false);
    for (size_t first = 0; first < m_postgres.size(); ++first) {
        if (done[first])
            continue;
        const Server& server = m_postgres[first].server;
        std::string script;
        for (size_t i = first; i < m_postgres.size(); ++i) {
            if (done[i] || !sameServer(m_postgres[i].server, server))
                continue;
            done[i] = true;
            script += "DROP DATABASE IF EXISTS " + quoted(m_postgres[i].name, '"') + " WITH (FORCE);\n";
        }
        const int status = runTool({"psql", "-X", "-q", "-v", "ON_ERROR_STOP=0", "-h", server.host, "-p",
                                    std::to_string(server.port), "-U", server.user, "-d", "postgres", "-f", "-"},
                                   {"PGPASSWORD=" + server.password, "PGOPTIONS=-c client_min_messages=warning"},
                                   script);
        if (status != 0)
            std::fprintf(stderr, "The PostgreSQL test databases on %s:%d could not be dropped.\n",
                         server.host.c_str(), server.port);
    }
}

}  // namespace Sentinela::Test
