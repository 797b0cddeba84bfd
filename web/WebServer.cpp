/*
 * Answers read-only HTTP requests about one log and pushes new events to the pages that follow it.
 * Each request goes through handleRequest() into answer(), which checks the method, the Host
 * header, the path and the token in that order. Page files, metrics and errors are then answered
 * at once; what needs the log goes through read() to a worker thread, and its reply is matched
 * back by id in m_pending. Streams are kept by follow() in m_viewers and written by broadcast(),
 * which the live feed and the heartbeat timer both call. Neither container has a lock, so their
 * callbacks must run on the server's own thread.
 */
#include "WebServer.h"

#include "Error.h"
#include "LiveFeed.h"
#include "LogJson.h"
#include "LogWorkers.h"
#include "Metrics.h"
#include "RequestParams.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

namespace Sentinela::Web {

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    // Lends a static tr() to code here that is no QObject. Translations are looked up by the
    // context named in the macro, not by the struct's name, so the struct can be renamed but the
    // context cannot without losing them.
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Web::WebServer)
};

}  // namespace

namespace {

// Sent with every answer: nothing runs but the page's own script, no frame holds the page, and
// nothing is guessed about a type.
const QPair<QByteArray, QByteArray> kSecurityHeaders[] = {
    {QByteArrayLiteral("Content-Security-Policy"),
     QByteArrayLiteral("default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; connect-src 'self'; "
     "base-uri 'none'; form-action 'self'; frame-ancestors 'none'")},
    {QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff")},
    {QByteArrayLiteral("X-Frame-Options"), QByteArrayLiteral("DENY")},
    {QByteArrayLiteral("Referrer-Policy"), QByteArrayLiteral("no-referrer")},
};

// What the pages are sent as, by the ending of their names.
QByteArray typeOf(const QString& name)
{
    // Endings are compared with their case, so "a.HTML" falls through to octet-stream. As every
    // answer forbids type sniffing, a script or style sheet whose ending is not listed here would
    // be refused by the browser.
    if (name.endsWith(QLatin1String(".html")))
        return QByteArrayLiteral("text/html; charset=utf-8");
    if (name.endsWith(QLatin1String(".js")))
        return QByteArrayLiteral("text/javascript; charset=utf-8");
    if (name.endsWith(QLatin1String(".css")))
        return QByteArrayLiteral("text/css; charset=utf-8");
    if (name.endsWith(QLatin1String(".json")))
        return QByteArrayLiteral("application/json; charset=utf-8");
    if (name.endsWith(QLatin1String(".svg")))
        return QByteArrayLiteral("image/svg+xml");
    return "application/octet-stream";
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// An empty object stands for "no such row" and becomes a 404 with the given text. A builder passed
// through here must therefore never return an empty object for something that exists.
Reply found(const QJsonObject& object, const QString& missing)
{
    if (object.isEmpty())
        return Reply::error(404, missing);
    return Reply::json(compact(object));
}

// In an event stream a line that starts with a colon is a comment, which the browser drops without
// raising an event; the blank line ends the block.
constexpr char kHeartbeat[] = ": ping\n\n";
// The property of a socket whose going away the server watches already.
constexpr char kWatched[] = "sentinela-vigiado";
// The backlog of a viewer is looked at only in broadcast(), so on a quiet log this is also about
// the longest time between two such checks.
constexpr int kHeartbeatMs = 15000;

}  // namespace

bool isLoopback(const QHostAddress& address)
{
    return address.isLoopback();
}

WebServer::WebServer(OpenLogLink open, ServeOptions options, QObject* parent)
    : QAbstractHttpServer(parent), m_options(std::move(options))
{
    // Without the subdirectories flag only files directly under :/web are found, so no key of
    // m_files holds a slash; answer() relies on that when it looks a name up. The contents stay in
    // memory and no request reads a file.
    QDirIterator files(QStringLiteral(":/web"), QDir::Files);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Cuts the six characters of the prefix: ":/web/index.html" is kept as "index.html".
        const QString name = path.mid(QStringLiteral(":/web/").size());
        m_files.insert(name, {typeOf(name), file.readAll()});
    }
    m_heartbeat.setInterval(kHeartbeatMs);
    connect(&m_heartbeat, &QTimer::timeout, this, [this] { broadcast(QByteArray(kHeartbeat)); });
    m_heartbeat.start();
    m_workers = std::make_unique<LogWorkers>(open, m_options.readers, m_options.queueBound);
    // The feed uses the same opener as the workers, so open must not be moved into either of them.
    // The callback changes m_viewers, which is why the server is passed along as well.
    m_feed = std::make_unique<LiveFeed>(open, m_options.intervalMs, this,
                                        [this](const QByteArray& event) { broadcast(event); });
}

WebServer::~WebServer()
{
    // The threads first (no answer arrives after this), then the clients still waiting.
    m_feed.reset();
    // Completions given to the workers capture this and look into m_pending, so the workers have
    // to be gone before that map is emptied.
    m_workers.reset();
    m_viewers.clear();
    m_pending.clear();
}

quint16 WebServer::start()
{
    std::unique_ptr<QTcpServer> server;
    if (m_options.tls) {
        auto ssl = std::make_unique<QSslServer>();
        ssl->setSslConfiguration(*m_options.tls);
        // A client that connects and never finishes its handshake is let go.
        ssl->setHandshakeTimeout(10000);
        server = std::move(ssl);
    } else {
        server = std::make_unique<QTcpServer>();
    }
    if (!server->listen(m_options.address, m_options.port))
        throw Error(Texto::tr("não foi possível escutar em %1:%2: %3")
                        .arg(m_options.address.toString())
                        .arg(m_options.port)
                        .arg(server->errorString()));
    // With port 0 in the options the system picks a free port, so the port is asked of the socket
    // rather than taken from the options. Until release() hands the listener to the base class,
    // the unique_ptr frees it if listening fails.
    const quint16 port = server->serverPort();
    bind(server.release());
    return port;
}

bool WebServer::hostAllowed(const QHttpServerRequest& request) const
{
    // The name matters only for a server on the loopback without tokens. With tokens a foreign
    // page lacks the bearer token, and on any other address the names clients use are not known
    // here.
    if (!m_options.tokens.isEmpty() || !isLoopback(m_options.address))
        return true;
    // Without tokens, only a name of the loopback: a page elsewhere whose own name was pointed
    // at this machine must not read the log through the visitor's browser.
    QString host = QString::fromLatin1(request.value("Host")).trimmed().toLower();
    if (host.startsWith(QLatin1Char('['))) {
        host = host.mid(1, host.indexOf(QLatin1Char(']')) - 1);
    } else if (host.count(QLatin1Char(':')) == 1) {
        host = host.left(host.indexOf(QLatin1Char(':')));
    }
    if (host == QLatin1String("localhost"))
        return true;
    // The text is parsed as an address and not resolved: a name such as "example.org" gives a null
    // address and is refused, whatever it points to. A request without a Host header ends the same
    // way.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

void WebServer::send(QHttpServerResponder& responder, const Reply& reply, bool head) const
{
    QTcpSocket* socket = responder.socket();
    // The client may have left while its read was running, so a missing or closed socket ends the
    // answer silently.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
    responder.writeHeader(QByteArrayLiteral("Content-Type"), reply.contentType.isEmpty() ? QByteArrayLiteral("text/plain; charset=utf-8")
                                                                      : reply.contentType);
    // The length is that of the full body also for HEAD, as HTTP expects; only the body itself is
    // left out below. The empty writeBody() is still needed, because it ends the header block.
    responder.writeHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(reply.body.size()));
    responder.writeHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    for (const auto& [name, value] : kSecurityHeaders)
        responder.writeHeader(name, value);
    for (const auto& [name, value] : reply.headers)
        responder.writeHeader(name, value);
    if (head)
        responder.writeBody(QByteArray());
    else
        responder.writeBody(reply.body);
}

bool WebServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    try {
        answer(request, socket);
    } catch (const BadRequest& error) {
        // Request parsing throws before any responder is made, so a fresh one can still write the
        // whole answer. BadRequest is caught first to give 400; other standard exceptions give
        // 500.
        QHttpServerResponder responder = makeResponder(request, socket);
        send(responder, Reply::error(400, error.message()), request.method() == QHttpServerRequest::Method::Head);
    } catch (const std::exception& error) {
        QHttpServerResponder responder = makeResponder(request, socket);
        send(responder, Reply::error(500, errorMessage(error)), request.method() == QHttpServerRequest::Method::Head);
    }
    // True tells the base class that the request is taken, even when its answer is still waiting
    // on a worker. False would make it call missingHandler(), which would write a second answer to
    // the same socket.
    return true;
}

void WebServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    send(responder, Reply::error(404, Texto::tr("caminho desconhecido")), false);
}

void WebServer::answer(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const bool head = request.method() == QHttpServerRequest::Method::Head;
    const auto now = [&](const Reply& reply) {
        QHttpServerResponder responder = makeResponder(request, socket);
        send(responder, reply, head);
    };
    if (request.method() != QHttpServerRequest::Method::Get && !head) {
        Reply reply = Reply::error(405, Texto::tr("só GET e HEAD: o servidor só lê o log"));
        reply.headers.append(qMakePair(QByteArrayLiteral("Allow"), QByteArrayLiteral("GET, HEAD")));
        now(reply);
        return;
    }
    if (!hostAllowed(request)) {
        now(Reply::error(403, Texto::tr("o servidor só atende pelo nome do próprio computador (localhost)")));
        return;
    }
    // Path and query stay percent-encoded here, so an encoded slash (%2F) cannot add a path
    // segment when the path is split below.
    const QUrl url = request.url();
    const QString path = url.path(QUrl::FullyEncoded);
    const QueryParams params = QueryParams::parse(url.query(QUrl::FullyEncoded).toUtf8());

    // The page and its files hold nothing of the log.
    if (path == QLatin1String("/") || path == QLatin1String("/index.html")) {
        params.allowOnly({});
        now(staticFile(QStringLiteral("index.html")));
        return;
    }
    if (!path.startsWith(QLatin1String("/api/")) && path != QLatin1String("/metrics")) {
        const QString name = path.mid(1);
        // The API description lies among the page files but is left out here, so it is served only
        // as /api/openapi.json, after the token check.
        if (!name.contains(QLatin1Char('/')) && m_files.contains(name) && name != QLatin1String("openapi.json")) {
            now(staticFile(name));
            return;
        }
        // At most 200 characters of the path are echoed, which bounds the answer to a very long
        // address.
        now(Reply::error(404, Texto::tr("caminho desconhecido: %1").arg(path.left(200))));
        return;
    }

    // Everything below this point needs the token when tokens are set; a new route that shows log
    // data must be placed after it.
    if (!m_options.tokens.isEmpty() && !m_options.tokens.acceptsAuthorization(request.value("Authorization"))) {
        Reply reply = Reply::error(401, request.value("Authorization").isEmpty()
                                            ? Texto::tr("falta o token de acesso (Authorization: Bearer TOKEN)")
                                            : Texto::tr("token de acesso recusado"));
        reply.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Bearer realm=\"sentinela\"")));
        now(reply);
        return;
    }
    if (path == QLatin1String("/metrics")) {
        params.allowOnly({});
        now(metrics());
        return;
    }

    // Skips the five characters of "/api/": "/api/runs/12/occurrences/3/text" gives runs, 12,
    // occurrences, 3, text. A trailing slash adds an empty part, so "/api/lists/" has two parts
    // and ends in the 404 at the bottom.
    const QStringList parts = path.mid(5).split(QLatin1Char('/'));
    const QString first = parts.value(0);
    if (parts.size() == 1) {
        if (first == QLatin1String("openapi.json")) {
            params.allowOnly({});
            now(staticFile(first));
            return;
        }
        if (first == QLatin1String("stream")) {
            params.allowOnly({});
            // A HEAD request gets the stream's type and is closed off as an ordinary answer; it
            // takes no place among the viewers.
            if (head) {
                now(Reply{200, "text/event-stream", {}, {}});
                return;
            }
            follow(request, socket);
            return;
        }
        if (first == QLatin1String("monitor") || first == QLatin1String("runs")) {
            // Parameters are read here, on the server's thread, and the result is copied into the
            // work. A bad one thus becomes a 400 without taking a place in the workers' queue.
            MonitorRequest monitor = monitorRequest(params);
            if (first == QLatin1String("runs") && monitor.complete)
                throw BadRequest(Texto::tr("/api/runs dá a forma resumida; a completa é /api/monitor?form=complete"));
            read(request, socket, [monitor](const QSqlDatabase& db) {
                // The clock is read when the work runs, not when the request came, so time spent
                // in the queue does not make the answer's "now" stale.
                return Reply::json(compact(monitorJson(db, monitor, QDateTime::currentDateTime())));
            });
            return;
        }
        if (first == QLatin1String("lists")) {
            const ListsRequest lists = listsRequest(params);
            read(request, socket, [lists](const QSqlDatabase& db) { return Reply::json(compact(listsJson(db, lists))); });
            return;
        }
        if (first == QLatin1String("search")) {
            const SearchRequest search = searchRequest(params, false);
            read(request, socket,
                 [search](const QSqlDatabase& db) { return Reply::json(compact(searchJson(db, search))); });
            return;
        }
        if (first == QLatin1String("search.csv")) {
            const SearchRequest search = searchRequest(params, true);
            read(request, socket, [search](const QSqlDatabase& db) {
                Reply reply{200, QByteArrayLiteral("text/csv; charset=utf-8"), searchCsv(db, search), {}};
                reply.headers.append(qMakePair(QByteArrayLiteral("Content-Disposition"), QByteArrayLiteral("attachment; filename=\"pesquisa.csv\"")));
                return reply;
            });
            return;
        }
    }
    if (first == QLatin1String("charts") && parts.size() == 2) {
        if (parts.at(1) == QLatin1String("day")) {
            const QDate day = dayRequest(params, QDate::currentDate());
            read(request, socket, [day](const QSqlDatabase& db) { return Reply::json(compact(dayJson(db, day))); });
            return;
        }
        if (parts.at(1) == QLatin1String("durations")) {
            const DurationsRequest durations = durationsRequest(params);
            read(request, socket, [durations](const QSqlDatabase& db) {
                return Reply::json(compact(durationsJson(db, durations)));
            });
            return;
        }
    }
    if (first == QLatin1String("runs") && parts.size() >= 2 && parts.size() <= 5) {
        const qint64 run = numberInPath(parts.at(1), Texto::tr("número de execução"));
        const QString missing = Texto::tr("o log não tem a execução %1").arg(run);
        if (parts.size() == 2) {
            params.allowOnly({});
            read(request, socket, [run, missing](const QSqlDatabase& db) { return found(runPageJson(db, run), missing); });
            return;
        }
        if (parts.at(2) == QLatin1String("occurrences")) {
            if (parts.size() == 3) {
                const OccurrencesRequest page = occurrencesRequest(params);
                read(request, socket, [run, page, missing](const QSqlDatabase& db) {
                    return found(occurrencesJson(db, run, page), missing);
                });
                return;
            }
            // With four parts, as in "/api/runs/12/occurrences/3", the number is read but nothing
            // matches, and the request falls through to the 404; only the form ending in "text"
            // has an answer.
            const qint64 sequence = numberInPath(parts.at(3), Texto::tr("número de ocorrência"));
            if (parts.size() == 5 && parts.at(4) == QLatin1String("text")) {
                params.allowOnly({});
                read(request, socket, [run, sequence](const QSqlDatabase& db) {
                    return found(occurrenceTextJson(db, run, sequence),
                                 Texto::tr("a execução %1 não tem a ocorrência %2").arg(run).arg(sequence));
                });
                return;
            }
        }
    }
    now(Reply::error(404, Texto::tr("caminho desconhecido: %1").arg(path.left(200))));
}

Reply WebServer::staticFile(const QString& name) const
{
    const auto it = m_files.constFind(name);
    if (it == m_files.cend())
        return Reply::error(404, Texto::tr("caminho desconhecido: /%1").arg(name));
    return Reply{200, it->first, it->second, {}};
}

// Answered on the server's thread without going through the workers' queue, so it still replies
// when that queue is full and log requests get 503.
Reply WebServer::metrics() const
{
    ServerGauges gauges;
    gauges.viewers = viewers();
    gauges.readsBusy = m_workers->busy();
    gauges.intervalMs = m_feed->intervalMs();
    return Reply{200, QByteArrayLiteral("text/plain; version=0.0.4; charset=utf-8"), metricsText(m_feed->metrics(), gauges), {}};
}

void WebServer::read(const QHttpServerRequest& request, QTcpSocket* socket,
                     std::function<Reply(const QSqlDatabase&)> work)
{
    const bool head = request.method() == QHttpServerRequest::Method::Head;
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    const quint64 id = ++m_nextRequest;
    // The completion must run on this thread after read() has returned: the entry is added only
    // below, and a completion that finds no entry drops its reply as if the client had left. A
    // HEAD request does the full read too, since its length is needed.
    const bool queued = m_workers->submit(std::move(work), this, [this, id, head](Reply&& reply) {
        const auto it = m_pending.find(id);
        if (it == m_pending.end())
            return;
        // The shared pointer is copied before the entry is erased; otherwise the responder would
        // be destroyed just before it is written to.
        const std::shared_ptr<QHttpServerResponder> waiting = it->second.responder;
        m_pending.erase(it);
        send(*waiting, reply, head);
    });
    if (!queued) {
        Reply reply = Reply::error(503, Texto::tr("servidor ocupado: leituras demais esperando; tente de novo"));
        reply.headers.append(qMakePair(QByteArrayLiteral("Retry-After"), QByteArrayLiteral("1")));
        send(*responder, reply, head);
        return;
    }
    m_pending.emplace(id, Pending{std::move(responder), socket});
    // A client that goes away before its answer: nothing is written to its socket.
    if (!socket->property(kWatched).toBool()) {
        socket->setProperty(kWatched, true);
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
            std::erase_if(m_pending, [socket](const auto& entry) { return entry.second.socket == socket; });
        });
    }
}

void WebServer::follow(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // Counts the streams already open: with a limit of 2000, the 2001st gets 503.
    if (int(m_viewers.size()) >= m_options.mostViewers) {
        QHttpServerResponder responder = makeResponder(request, socket);
        send(responder, Reply::error(503, Texto::tr("páginas demais acompanhando o log")), false);
        return;
    }
    auto responder = std::make_unique<QHttpServerResponder>(makeResponder(request, socket));
    responder->writeStatusLine(QHttpServerResponder::StatusCode::Ok);
    responder->writeHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/event-stream; charset=utf-8"));
    responder->writeHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    // Asks a reverse proxy that knows this header not to buffer the answer, which would hold
    // events back. No Content-Length is sent, as the stream has no known end.
    responder->writeHeader(QByteArrayLiteral("X-Accel-Buffering"), QByteArrayLiteral("no"));
    for (const auto& [name, value] : kSecurityHeaders)
        responder->writeHeader(name, value);
    QJsonObject hello;
    hello.insert(QStringLiteral("interval"), m_feed->intervalMs());
    hello.insert(QStringLiteral("now"), wallClock(QDateTime::currentDateTime()));
    // The browser is told to wait 2000 ms before it reconnects. Compact JSON holds no raw line
    // break, so the object fits in one data line, and the blank line delivers the event.
    responder->writeBody(QByteArrayLiteral("retry: 2000\nevent: hello\ndata: ") + compact(hello) + "\n\n");
    // Taken before the move and used only to find this viewer's entry again, never dereferenced.
    QHttpServerResponder* raw = responder.get();
    m_viewers.push_back({std::move(responder), QPointer<QTcpSocket>(socket)});
    connect(socket, &QAbstractSocket::disconnected, this, [this, raw] {
        m_viewers.remove_if([raw](const Viewer& viewer) { return viewer.responder.get() == raw; });
    });
}

void WebServer::broadcast(const QByteArray& event)
{
    ++m_events;
    for (auto it = m_viewers.begin(); it != m_viewers.end();) {
        QTcpSocket* socket = it->socket.data();
        if (!socket || socket->state() != QAbstractSocket::ConnectedState || !it->responder->socket()) {
            it = m_viewers.erase(it);
            continue;
        }
        // A page that does not read what it is sent is let go (it reconnects and reads the
        // monitor again), so that it cannot make the server hold its stream.
        if (socket->bytesToWrite() > m_options.mostBacklogBytes) {
            // The entry goes before abort(), because abort() emits disconnected at once and that
            // handler removes the viewer from the same list. The other way round, the iterator
            // would already be dead when erased.
            it = m_viewers.erase(it);
            socket->abort();
            continue;
        }
        it->responder->writeBody(event);
        ++it;
    }
}

}  // namespace Sentinela::Web
