#pragma once
// HTTP/1.1 exchanges with one server, over TCP or over TLS: connect (and handshake), send a
// request, read the answer with exact framing (HttpResponseParser: a Content-Length body whole,
// a chunked body up to its last chunk, a body without either up to the server's close). Every
// failure on the way comes back as an outcome with its reason; nothing is thrown. Redirects are
// not followed and no credentials are added: the answer, whatever its status, is the caller's.
//
// The connection is kept for the next request when the answer allows it (HTTP/1.1, whole by its
// length or chunks, no "Connection: close") and the next request comes within a second; a kept
// connection the server has closed, or that holds bytes nobody asked for, is not used. A request
// is sent once: a failure on a kept connection is not retried on another (the server may have
// run the call). A connection given up in the middle of an answer, or that the server closed
// first, is closed at once (reset), so that neither side keeps it waiting.
//
// With TLS the server's certificate must chain to the system's authorities or to the extra ones
// given, and must name the host (peer verification on, no error ignored).
//
// Through an HTTP proxy (Endpoint::proxy): a plain request goes to the proxy in absolute form
// ("GET http://host:port/path"), a TLS one through a tunnel the proxy opens with CONNECT, the
// certificate still checked against the host; both with "Proxy-Authorization: Basic" when the
// proxy has credentials. Qt's own proxy settings are not used.
//
// The reasons of failures are in the user's language (Portuguese, the source of the translations;
// Idioma.h), the system's or TLS library's own words after them in parentheses.
//
// Threads and ownership: a client is used on one thread, the one that makes its first exchange;
// exchange() runs a local event loop on that thread (user input excluded) until the answer is
// whole, the exchange fails or the deadline passes, so the thread needs a QCoreApplication. The
// client owns its one kept connection and closes it when it goes.

#include "HttpResponseParser.h"
#include "ProxyRede.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <memory>
#include <optional>

class QTcpSocket;

namespace Sentinela::DataSnap {

class HttpClient {
public:
    struct Endpoint {
        QString host;  // a name or an address
        quint16 port = 80;
        bool useTls = false;
        QList<QSslCertificate> caCertificates;  // trusted besides the system's, with TLS
        std::optional<ProxyEndpoint> proxy;     // the HTTP proxy the connection goes through
    };
    struct Request {
        QByteArray method = "GET";
        QByteArray target = "/";  // the path and query, already percent-encoded
        HttpFields headers;       // besides Host and Content-Length, which the client writes
        std::optional<QByteArray> body;  // sent with its Content-Length
        // Asked once the final head has come: a sink that takes the body as it comes, in place of
        // Response::body (see HttpResponseParser::BodySink).
        HttpResponseParser::SinkChooser bodySink;
    };
    struct Response {
        int status = 0;
        QByteArray reason;
        HttpFields headers;
        QByteArray body;
        QByteArray header(QByteArrayView name) const { return fieldValue(headers, name); }
    };
    enum class Outcome {
        Answered,        // a whole answer, of any status
        InvalidRequest,  // the request cannot be written (a line break in a field, a bad target)
        NoAnswer,        // no whole head came: the connection, the handshake or the link failed
        Incomplete,      // the head came, the body did not come whole
        Malformed,       // what came is not an HTTP/1.x answer
        TooLarge,        // the body passes the limit
        TimedOut,        // the deadline passed first
    };
    struct Result {
        Outcome outcome = Outcome::NoAnswer;
        QString detail;  // the reason of a failure (the user's language, or the system's own words)
        Response response;  // with Answered
        bool reusedConnection = false;  // sent on a connection kept from an earlier exchange
    };

    explicit HttpClient(Endpoint endpoint);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const Endpoint& endpoint() const noexcept { return m_endpoint; }
    // One exchange, finished before the deadline; a body over maxBodyBytes is refused as soon as
    // its size is known or passed.
    Result exchange(const Request& request, const QDeadlineTimer& deadline, qint64 maxBodyBytes);
    // The request as it goes on the wire; none when it cannot be written so.
    std::optional<QByteArray> requestBytes(const Request& request) const;

    // How long a connection is kept between two exchanges.
    static constexpr qint64 kKeepIdleMs = 1000;

private:
    std::unique_ptr<QTcpSocket> takeKeptConnection();
    std::unique_ptr<QTcpSocket> newConnection(QString& failure) const;
    // The proxy's CONNECT request for a tunnel to the endpoint.
    QByteArray connectRequest() const;

    Endpoint m_endpoint;
    std::unique_ptr<QTcpSocket> m_kept;
    QElapsedTimer m_keptSince;
};

}  // namespace Sentinela::DataSnap
