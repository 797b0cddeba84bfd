#pragma once
// Reads one HTTP/1.1 answer from the bytes of a connection as they arrive, in pieces of any
// size, and says exactly when the answer is whole (RFC 9112, "Message Body Length"):
//   - a 1xx interim answer is passed over, and 204 and 304 have no body;
//   - with Transfer-Encoding, the body is chunked and whole only after its zero-length chunk and
//     the blank line that ends the trailers; a coding other than chunked alone is refused, as is
//     a body in a Content-Encoding (the client asks for none) and an answer that has a
//     Content-Length too (RFC 9112, 6.3: a way to split one answer into two);
//   - with Content-Length, the body is whole at exactly that many bytes;
//   - with neither, the body ends when the server closes the connection.
// A connection that closes earlier leaves the answer incomplete. Malformed framing (a status line
// that is not HTTP/1.x, a chunk size that is not hexadecimal, a chunk longer than it says, two
// different lengths) is an error, as is a head or trailer over 64 KiB; a body (declared,
// announced chunk by chunk, or streamed) over the given limit is refused as soon as it is known.
// Lines may end in CRLF or in a bare LF.
//
// Plain data: no sockets, no event loop. One thread at a time; copyable.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace Sentinela::DataSnap {

// The header fields of an answer as they came, in order.
using HttpFields = QList<std::pair<QByteArray, QByteArray>>;
// A field's value (names compared without case); repeated fields joined by ", ". Empty when absent.
QByteArray fieldValue(const HttpFields& fields, QByteArrayView name);
bool hasField(const HttpFields& fields, QByteArrayView name);

class HttpResponseParser {
public:
    enum class State {
        Reading,     // more bytes are needed
        Complete,    // the answer is whole; bytes after it are ignored
        Incomplete,  // the connection closed before the answer was whole
        Malformed,   // the bytes are not an HTTP/1.x answer
        TooLarge,    // the body passes the limit
    };

    explicit HttpResponseParser(qint64 maxBodyBytes);

    // Where a body may go in place of body(): asked once the final head is read (its status and
    // fields); a sink takes the body's bytes as they come (false when it could not, with its
    // reason in failure), up to its own limit.
    struct BodySink {
        std::function<bool(QByteArrayView bytes, QString& failure)> write;
        qint64 maxBytes = 0;
    };
    using SinkChooser = std::function<std::optional<BodySink>(int status, const HttpFields& headers)>;
    void setSinkChooser(SinkChooser chooser) { m_chooser = std::move(chooser); }
    // Whether the body went to a sink, and how many bytes of it came.
    bool bodyToSink() const noexcept { return bool(m_sink.write); }
    qint64 bodyBytes() const noexcept { return m_bodyBytes; }

    // Takes the next bytes of the connection; returns the state after them.
    State feed(QByteArrayView bytes);
    // The server closed the connection: the answer is complete when its body ends there (neither
    // length nor chunks), incomplete when it was still being read.
    State finishAtClose();

    State state() const noexcept { return m_state; }
    // Why the answer is incomplete, malformed or too large (in the user's language).
    const QString& failure() const noexcept { return m_failure; }
    // Whether a final status line and its header fields have been read.
    bool headComplete() const noexcept { return m_phase > Phase::Headers; }

    int status() const noexcept { return m_status; }
    const QByteArray& reason() const noexcept { return m_reason; }
    // Whether the connection may carry another request after this whole answer: HTTP/1.1, not
    // "Connection: close", not ended by the close, and nothing sent after it.
    bool connectionReusable() const;
    const HttpFields& headers() const noexcept { return m_headers; }
    QByteArray header(QByteArrayView name) const { return fieldValue(m_headers, name); }
    bool hasHeader(QByteArrayView name) const { return hasField(m_headers, name); }
    const QByteArray& body() const noexcept { return m_body; }
    QByteArray takeBody() { return std::exchange(m_body, {}); }

    static constexpr qsizetype kMaxHeadBytes = 64 * 1024;

private:
    enum class Phase {
        StatusLine,
        Headers,
        SizedBody,       // Content-Length
        ChunkSize,
        ChunkData,
        ChunkDataEnd,    // the CRLF after a chunk's data
        Trailers,
        UntilClose,
        Done,
    };

    // holder: the array data views, when it is the bytes kept from before plus the new ones.
    void process(QByteArrayView data, const QByteArray* holder);
    // The next line of data from pos, its terminator taken off; false while it has not ended.
    bool takeLine(QByteArrayView data, qsizetype& pos, QByteArrayView& line);
    bool statusLine(QByteArrayView line);
    bool headerLine(QByteArrayView line);
    bool endOfHead();
    bool chunkSizeLine(QByteArrayView line);
    bool appendBody(QByteArrayView bytes);
    bool fail(State state, QString why);

    qint64 m_maxBody;
    State m_state = State::Reading;
    Phase m_phase = Phase::StatusLine;
    QString m_failure;

    QByteArray m_pending;          // the start of a line not yet ended
    qsizetype m_pendingScanned = 0;  // how much of it is known to hold no line end
    qsizetype m_scanFrom = 0;        // in the bytes being processed, where the next line end is looked for
    qint64 m_headBytes = 0;        // status lines (also of interim answers) and fields read
    qint64 m_trailerBytes = 0;
    qint64 m_remaining = 0;        // of the sized body or of the current chunk

    int m_minorVersion = 0;
    bool m_closeDelimited = false;
    bool m_bytesAfterAnswer = false;
    int m_status = 0;
    QByteArray m_reason;
    HttpFields m_headers;
    QByteArray m_body;
    qint64 m_bodyBytes = 0;
    SinkChooser m_chooser;
    BodySink m_sink;
};

}  // namespace Sentinela::DataSnap
