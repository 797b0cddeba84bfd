#pragma once
// `sentinela serve`'s server: one log over HTTP (or HTTPS), read-only. It serves the page (one
// HTML page with its script and style, from the program's own resources: nothing is fetched
// from elsewhere), the JSON API under /api/ described by /api/openapi.json, the live stream of
// what is new (Server-Sent Events, /api/stream) and /metrics in the Prometheus text format.
//
// The HTTP protocol is Qt's HTTP server module (QAbstractHttpServer); what the server reads of
// a request itself is the path, the query string (RequestParams.h) and the Authorization and
// Host headers. Only GET and HEAD are answered; a request it cannot answer gets a 4xx status
// with its reason as JSON ({"error": "..."}), and the server goes on.
//
// Access: on a loopback address without tokens, any local program may read (the Host header
// must then name the loopback, so that a web page elsewhere cannot reach the server through a
// name of its own that points here). With tokens, every request under /api/ and /metrics must
// carry one as a bearer token (the page itself, which holds no data of the log, is served to
// anyone, and asks for the token). Listening anywhere but on the loopback requires tokens: the
// caller checks that (tools/ServeCommand.cpp) before the server is made.
//
// No state of the server outlives a request but the live feed: every request's answer is
// read from the log then, by one of the reading threads, so that several servers on one log
// (behind a balancer) answer alike. One live feed serves every page that follows the log.
//
// Thread: made, used and destroyed on one thread with an event loop (the sockets' thread); the
// reads run on the server's own threads (LogWorkers.h, LiveFeed.h).

#include "AccessTokens.h"
#include "LogLink.h"
#include "Reply.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

#include <list>
#include <map>
#include <memory>
#include <optional>

class QHttpServerResponder;
class QTcpSocket;

namespace Sentinela::Web {

class LiveFeed;
class LogWorkers;

struct ServeOptions {
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 8080;
    AccessTokens tokens;
    std::optional<QSslConfiguration> tls;  // with the certificate and key: HTTPS
    int intervalMs = 1000;                 // the live feed's polls
    int readers = 4;                       // reading threads
    int queueBound = 256;                  // reads waiting beyond which a request gets 503
    int mostViewers = 2000;                // pages following the stream at once
    qint64 mostBacklogBytes = 8 * 1024 * 1024;  // unsent bytes beyond which a page is let go
};

// Whether the address is one of the loopback's (127.0.0.0/8, ::1).
bool isLoopback(const QHostAddress& address);

class WebServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    // open: how each thread of the server opens its link to the log.
    WebServer(OpenLogLink open, ServeOptions options, QObject* parent = nullptr);
    ~WebServer() override;

    // Starts listening. Returns the port; throws Error (Portuguese) when the address cannot be
    // listened on.
    quint16 start();

    int viewers() const noexcept { return int(m_viewers.size()); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Viewer {
        std::unique_ptr<QHttpServerResponder> responder;
        QPointer<QTcpSocket> socket;
    };

    void answer(const QHttpServerRequest& request, QTcpSocket* socket);
    void send(QHttpServerResponder& responder, const Reply& reply, bool head) const;
    // Runs the work on a reading thread; the answer goes to this request's responder, if its
    // client is still there.
    void read(const QHttpServerRequest& request, QTcpSocket* socket, std::function<Reply(const QSqlDatabase&)> work);
    void follow(const QHttpServerRequest& request, QTcpSocket* socket);
    void broadcast(const QByteArray& event);
    Reply staticFile(const QString& name) const;
    Reply metrics() const;
    bool hostAllowed(const QHttpServerRequest& request) const;

    ServeOptions m_options;
    QHash<QString, QPair<QByteArray, QByteArray>> m_files;  // name -> (type, content)
    struct Pending {
        std::shared_ptr<QHttpServerResponder> responder;
        QTcpSocket* socket;  // only compared, never used: it may be gone
    };
    std::map<quint64, Pending> m_pending;
    quint64 m_nextRequest = 0;
    std::list<Viewer> m_viewers;
    QTimer m_heartbeat;
    quint64 m_events = 0;
    // Last: their threads start once the rest is in place, and stop before it goes.
    std::unique_ptr<LogWorkers> m_workers;
    std::unique_ptr<LiveFeed> m_feed;
};

}  // namespace Sentinela::Web
