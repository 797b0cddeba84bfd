#pragma once
// The web reader's tests: a log of each kind with a small set of runs whose every field a case
// checks, a server on it in the test's own process (on a free loopback port), and a client that
// waits for its answers while the server's thread (the test's) goes on serving.

#include "LogBuilder.h"
#include "LogLocation.h"
#include "WebServer.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslError>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace WebTest {

// A module and a configuration that would break a statement spliced together from them: the
// filters must match them as they are.
inline const QString kQuotedModule = QStringLiteral("O'BRIEN.EXE");
inline const QString kInjectedConfiguration = QStringLiteral("x') or 1=1 or ('a'='a");

// The statement of run 1's occurrence 2, in three pieces (CONTADOR 0 to 2) stored out of order.
inline const QStringList kStatementPieces{QStringLiteral("select PEDIDO, CLIENTE "), QStringLiteral("from PEDIDOS "),
                                          QStringLiteral("where SITUACAO = 'A'")};
inline const QString kPayload = QStringLiteral("<pedido numero=\"7\"><item>Café &amp; açúcar</item></pedido>");

// Runs near now (within the monitor's default hour):
//   1  CENTRAL.EXE  Importação  Padrão  concluída, 90 s; occurrences 1 (N), 2 (S, statement), 3 (X, payload)
//   2  O'BRIEN.EXE  Exportação  x') or… erro, 30 s; occurrence 1 (E)
//   3  CENTRAL.EXE  Importação  Padrão  running; occurrence 1 (N, detailed)
inline bool writeRuns(const ToolsTest::LogBuilder& log, const QDateTime& now)
{
    const QDateTime start = now.addSecs(-600);
    bool ok = log.run(1, start, QStringLiteral("C"), QStringLiteral("CENTRAL.EXE"), QStringLiteral("Importação"),
                      QStringLiteral("Padrão"), start.addSecs(90)) &&
              log.occurrence(1, 1, start.addSecs(1), QStringLiteral("N"), QStringLiteral("Lendo pedidos")) &&
              log.occurrence(1, 2, start.addSecs(2), QStringLiteral("S"), QStringLiteral("Consulta dos pedidos")) &&
              log.occurrence(1, 3, start.addSecs(3), QStringLiteral("X"), QStringLiteral("Pedido enviado")) &&
              log.sqlPiece(1, 2, 2, kStatementPieces.at(2)) && log.sqlPiece(1, 2, 0, kStatementPieces.at(0)) &&
              log.sqlPiece(1, 2, 1, kStatementPieces.at(1)) && log.xml(1, 3, kPayload);
    ok = ok && log.run(2, start.addSecs(120), QStringLiteral("E"), kQuotedModule, QStringLiteral("Exportação"),
                       kInjectedConfiguration, start.addSecs(150)) &&
         log.occurrence(2, 1, start.addSecs(125), QStringLiteral("E"), QStringLiteral("Falha <b>grave</b>"));
    ok = ok && log.run(3, now.addSecs(-60), QStringLiteral("A"), QStringLiteral("CENTRAL.EXE"),
                       QStringLiteral("Importação"), QStringLiteral("Padrão")) &&
         log.occurrence(3, 1, now.addSecs(-59), QStringLiteral("N"), QStringLiteral("Começando"), QStringLiteral("S"));
    return ok;
}

// One link of a server thread, opened by the log's name as the command line does.
class NamedLink : public Sentinela::Web::LogLink {
public:
    explicit NamedLink(const Sentinela::Cli::LogLocation& location)
        : m_connection(location, Sentinela::Cli::LogConnection::Access::ReadOnly)
    {
    }
    QSqlDatabase database() override { return m_connection.db(); }
    void reopen() override { m_connection.reopen(); }

private:
    Sentinela::Cli::LogConnection m_connection;
};

inline Sentinela::Web::OpenLogLink opener(const ToolsTest::LogBuilder& log)
{
    Sentinela::Cli::LogLocation location = Sentinela::Cli::parseLogLocation(log.name());
    if (log.kind() == QLatin1String("firebird"))
        location.password = Sentinela::Test::FirebirdServer::password();
    else if (log.kind() == QLatin1String("postgresql"))
        location.password = Sentinela::Test::PostgresServer::password();
    location.passwordInName = true;
    return [location] { return std::make_unique<NamedLink>(location); };
}

struct Answer {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// GET on the server, waiting for the answer while the events (the server's) go on.
class Client {
public:
    explicit Client(quint16 port, bool https = false) : m_port(port), m_https(https) {}

    Answer get(const QByteArray& pathAndQuery, const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        QNetworkRequest request(QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(m_https ? "https" : "http").arg(m_port) +
                                     QString::fromLatin1(pathAndQuery)));
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply* reply = m_manager.get(request);
        if (m_https)
            QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError>&) {
                reply->ignoreSslErrors();  // the test's own certificate
            });
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        Answer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        answer.error = reply->error();
        for (const auto& [name, value] : reply->rawHeaderPairs())
            answer.headers.insert(name.toLower(), value);
        reply->deleteLater();
        return answer;
    }

private:
    quint16 m_port;
    bool m_https;
    QNetworkAccessManager m_manager;
};

// Bytes written on a plain connection as they are, and what came back before the server closed
// it or the answer was whole (its Content-Length read).
inline QByteArray rawExchange(quint16 port, const QByteArray& bytes, int timeoutMs = 20000)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, timeoutMs))
        return {};
    socket.write(bytes);
    QByteArray got;
    (void)QTest::qWaitFor(
        [&] {
            got += socket.readAll();
            const qsizetype end = got.indexOf("\r\n\r\n");
            if (end >= 0) {
                const qsizetype at = got.toLower().indexOf("content-length:");
                if (at >= 0 && at < end) {
                    const qsizetype lineEnd = got.indexOf("\r\n", at);
                    const int length = got.mid(at + 15, lineEnd - at - 15).trimmed().toInt();
                    if (got.size() >= end + 4 + length)
                        return true;
                }
            }
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
    got += socket.readAll();
    return got;
}

inline int statusOf(const QByteArray& raw)
{
    // "HTTP/1.1 400 Bad Request"
    const QList<QByteArray> words = raw.left(raw.indexOf("\r\n")).split(' ');
    return words.size() >= 2 ? words.at(1).toInt() : 0;
}

}  // namespace WebTest
