#pragma once
// One HTTP/1.1 exchange with a server, over TCP or over TLS: connect (and handshake), send one
// request with "Connection: close", read the answer with exact framing (HttpResponseParser:
// a Content-Length body whole, a chunked body up to its last chunk, a body without either up to
// the server's close), close. Every failure on the way comes back as an outcome with its reason;
// nothing is thrown. Redirects are not followed and no credentials are added: the answer, whatever
// its status, is the caller's.
//
// With TLS the server's certificate must chain to the system's authorities or to the extra ones
// given, and must name the host (peer verification on, no error ignored).
//
// Threads and ownership: a client is used on one thread at a time; exchange() runs a local event
// loop on the calling thread (user input excluded) until the answer is whole, the exchange fails
// or the deadline passes, so that thread needs a QCoreApplication and must not be inside a
// blocking wait of its own. The socket is made and destroyed within each call; the client holds
// only its endpoint.

#include "HttpResponseParser.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <optional>

namespace Sentinela::DataSnap {

class HttpClient {
public:
    struct Endpoint {
        QString host;  // a name or an address
        quint16 port = 80;
        bool useTls = false;
        QList<QSslCertificate> caCertificates;  // trusted besides the system's, with TLS
    };
    struct Request {
        QByteArray method = "GET";
        QByteArray target = "/";  // the path and query, already percent-encoded
        HttpFields headers;       // besides Host, Content-Length and Connection, which the client writes
        std::optional<QByteArray> body;  // sent with its Content-Length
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
        QString detail;  // the reason of a failure (Portuguese, or the system's own words)
        Response response;  // with Answered
    };

    explicit HttpClient(Endpoint endpoint);

    const Endpoint& endpoint() const noexcept { return m_endpoint; }
    // One exchange, finished before the deadline; a body over maxBodyBytes is refused as soon as
    // its size is known or passed.
    Result exchange(const Request& request, const QDeadlineTimer& deadline, qint64 maxBodyBytes) const;
    // The request as it goes on the wire; none when it cannot be written so.
    std::optional<QByteArray> requestBytes(const Request& request) const;

private:
    Endpoint m_endpoint;
};

}  // namespace Sentinela::DataSnap
