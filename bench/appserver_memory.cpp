// What a hostile answer of the application server costs the client: the peak memory and the
// time of one call whose answer is a large data packet. A child process plays the server and
// answers every request with the same prepared packet; the parent process makes the call
// through TCustomRemoteServer and reports its own peak resident memory (getrusage), so the
// server's copy of the answer is not counted.
//
//   appserver_memory rows <count>            a packet of <count> one-cell rows
//   appserver_memory grid <fields> <rows>    a packet of <fields> x <rows> cells
//
// Each run is one process: run it once per case.

#include "RemoteServerHttp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

using namespace Sentinela;

namespace {

std::string packet(int fields, long rows)
{
    std::string json = R"({"fields":[)";
    for (int f = 0; f < fields; ++f)
        json += std::string(f ? "," : "") + R"({"name":"C)" + std::to_string(f) + R"(","type":"int","size":0,"valueType":"int"})";
    json += R"(],"rows":[)";
    std::string row = "[";
    for (int f = 0; f < fields; ++f)
        row += f ? ",1" : "1";
    row += "]";
    json.reserve(json.size() + std::size_t(rows) * (row.size() + 1) + 2);
    for (long r = 0; r < rows; ++r) {
        if (r)
            json += ',';
        json += row;
    }
    json += "]}";
    return json;
}

std::string base64(const std::string& bytes)
{
    return QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())).toBase64().toStdString();
}

// The server: answers every request on the socket with the same bytes, until killed.
[[noreturn]] void serve(int listener, const std::string& answer)
{
    for (;;) {
        const int client = accept(listener, nullptr, nullptr);
        if (client < 0)
            continue;
        std::string request;
        char buffer[65536];
        for (;;) {
            const ssize_t n = read(client, buffer, sizeof buffer);
            if (n <= 0)
                break;
            request.append(buffer, std::size_t(n));
            const std::size_t end = request.find("\r\n\r\n");
            if (end == std::string::npos)
                continue;
            const std::size_t lengthAt = request.find("Content-Length: ");
            const std::size_t length = lengthAt == std::string::npos ? 0 : std::stoul(request.substr(lengthAt + 16));
            if (request.size() >= end + 4 + length)
                break;
        }
        for (std::size_t sent = 0; sent < answer.size();) {
            const ssize_t n = write(client, answer.data() + sent, answer.size() - sent);
            if (n <= 0)
                break;
            sent += std::size_t(n);
        }
        close(client);
    }
}

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "uso: %s rows <linhas> | grid <campos> <linhas>\n", argv[0]);
        return 2;
    }
    const bool grid = std::strcmp(argv[1], "grid") == 0;
    const int fields = grid ? std::atoi(argv[2]) : 1;
    const long rows = std::atol(argv[grid ? 3 : 2]);

    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener, 4) != 0
        || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        std::perror("socket");
        return 1;
    }
    const pid_t server = fork();
    if (server == 0) {
        const std::string body = R"({"result":[)" + std::to_string(rows) + R"(,null,null,{"bytes":")" + base64(packet(fields, rows)) + R"("}]})";
        serve(listener, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size())
                            + "\r\nConnection: close\r\n\r\n" + body);
    }
    close(listener);

    QCoreApplication app(argc, argv);
    const long before = peakKiB();
    DataSnap::ConnectionSettings settings;
    settings.port = ntohs(address.sin_port);
    settings.timeoutMs = 120000;
    DataSnap::TDBXConnection connection(settings);
    DataSnap::TCustomRemoteServer remote(connection);
    QElapsedTimer clock;
    clock.start();
    QString outcome;
    try {
        const Db::DataPacket result = remote.runProviderCommand(QStringLiteral("dspAux"), QStringLiteral("select"), {});
        outcome = QStringLiteral("%1 linhas de %2 campos").arg(result.rowCount()).arg(result.fields.size());
    } catch (const Db::DbError& error) {
        outcome = QStringLiteral("erro: ") + error.message();
    }
    const qint64 elapsed = clock.elapsed();
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    QTextStream(stdout) << QStringLiteral("%1 x %2: pico %3 MiB (antes da chamada %4 MiB), %5 ms; %6\n")
                               .arg(fields)
                               .arg(rows)
                               .arg(double(peakKiB()) / 1024, 0, 'f', 0)
                               .arg(double(before) / 1024, 0, 'f', 0)
                               .arg(elapsed)
                               .arg(outcome.left(200));
    return 0;
}
