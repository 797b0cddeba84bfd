#include "HttpClient.h"

#include <QEventLoop>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <sys/socket.h>

namespace Sentinela::DataSnap {

namespace {

// Bytes taken from the socket at a time.
constexpr qint64 kReadPiece = 256 * 1024;

bool isToken(QByteArrayView text)
{
    static constexpr QByteArrayView kSeparators = "\"(),/:;<=>?@[\\]{}";
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7f && !kSeparators.contains(c);
    });
}

// Visible ASCII only: a target has no blank, no line break, nothing outside ASCII.
bool isVisible(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7f;
    });
}

bool isFieldValue(QByteArrayView text)
{
    return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// Whether a connection between exchanges is as it was left: open, and nothing came from the
// server since (not even its close, which only the system has seen yet).
bool idleAndOpen(QTcpSocket& socket)
{
    if (socket.state() != QAbstractSocket::ConnectedState || socket.bytesAvailable() > 0)
        return false;
    const qintptr descriptor = socket.socketDescriptor();
    if (descriptor < 0)
        return false;
    char byte = 0;
    const ssize_t peeked = ::recv(int(descriptor), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// Closes with a reset: for a connection given up in the middle of an answer, or one the server
// closed first, so that no side keeps it in TIME_WAIT.
void closeAtOnce(QTcpSocket& socket)
{
    const qintptr descriptor = socket.socketDescriptor();
    if (descriptor >= 0) {
        const linger reset{1, 0};
        ::setsockopt(int(descriptor), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    socket.abort();
}

// Closes the way the protocol asks (a TLS close alert, then the end of the stream) without
// waiting for the server.
void closeGracefully(QTcpSocket& socket)
{
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(0);
    socket.abort();
}

// A connection nobody will use again: closed gracefully when it is as it was left, at once
// otherwise (also from another thread than its own, once that thread has ended).
void release(QTcpSocket& socket)
{
    if (socket.thread() == QThread::currentThread() && idleAndOpen(socket))
        closeGracefully(socket);
    else
        closeAtOnce(socket);
}

}  // namespace

HttpClient::HttpClient(Endpoint endpoint) : m_endpoint(std::move(endpoint)) {}

HttpClient::~HttpClient()
{
    if (m_kept)
        release(*m_kept);
}

std::optional<QByteArray> HttpClient::requestBytes(const Request& request) const
{
    QUrl authority;
    authority.setScheme(m_endpoint.useTls ? QStringLiteral("https") : QStringLiteral("http"));
    authority.setHost(m_endpoint.host, QUrl::StrictMode);
    const bool defaultPort = m_endpoint.port == (m_endpoint.useTls ? 443 : 80);
    authority.setPort(defaultPort ? -1 : m_endpoint.port);
    const QByteArray host = authority.authority(QUrl::FullyEncoded).toLatin1();
    if (!authority.isValid() || authority.host().isEmpty() || !isVisible(host))
        return std::nullopt;
    if (!isToken(request.method) || !request.target.startsWith('/') || !isVisible(request.target))
        return std::nullopt;

    QByteArray bytes = request.method + ' ' + request.target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto& [name, value] : request.headers) {
        if (!isToken(name) || !isFieldValue(value))
            return std::nullopt;
        bytes += name + ": " + value + "\r\n";
    }
    if (request.body)
        bytes += "Content-Length: " + QByteArray::number(request.body->size()) + "\r\n";
    bytes += "\r\n";
    if (request.body)
        bytes += *request.body;
    return bytes;
}

std::unique_ptr<QTcpSocket> HttpClient::takeKeptConnection()
{
    if (!m_kept)
        return {};
    std::unique_ptr<QTcpSocket> socket = std::move(m_kept);
    if (m_keptSince.elapsed() <= kKeepIdleMs && socket->thread() == QThread::currentThread() && idleAndOpen(*socket))
        return socket;
    release(*socket);
    return {};
}

std::unique_ptr<QTcpSocket> HttpClient::newConnection(QString& failure) const
{
    if (!m_endpoint.useTls)
        return std::make_unique<QTcpSocket>();
    if (!QSslSocket::supportsSsl()) {
        failure = QStringLiteral("TLS não está disponível neste computador");
        return {};
    }
    auto socket = std::make_unique<QSslSocket>();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    if (!m_endpoint.caCertificates.isEmpty())
        configuration.addCaCertificates(m_endpoint.caCertificates);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket->setSslConfiguration(configuration);
    return socket;
}

HttpClient::Result HttpClient::exchange(const Request& request, const QDeadlineTimer& deadline, qint64 maxBodyBytes)
{
    Result result;
    const std::optional<QByteArray> bytes = requestBytes(request);
    if (!bytes) {
        result.outcome = Outcome::InvalidRequest;
        result.detail = QStringLiteral("o pedido HTTP não pode ser escrito (endereço, caminho ou cabeçalho inválido)");
        return result;
    }
    if (deadline.hasExpired()) {
        result.outcome = Outcome::TimedOut;
        return result;
    }
    std::unique_ptr<QTcpSocket> socket = takeKeptConnection();
    result.reusedConnection = bool(socket);
    if (!socket) {
        socket = newConnection(result.detail);
        if (!socket)
            return result;
    }
    QSslSocket* const tls = qobject_cast<QSslSocket*>(socket.get());

    HttpResponseParser parser(maxBodyBytes);
    QEventLoop loop;
    bool finished = false;
    bool closed = false;
    bool timedOut = false;
    QString socketFailure;
    QStringList certificateErrors;
    const auto finish = [&] {
        if (!finished) {
            finished = true;
            loop.quit();
        }
    };
    // Everything the socket holds goes to the parser, also after the server has closed.
    const auto takeBytes = [&] {
        while (parser.state() == HttpResponseParser::State::Reading && socket->bytesAvailable() > 0)
            parser.feed(socket->read(std::min(socket->bytesAvailable(), kReadPiece)));
        if (parser.state() != HttpResponseParser::State::Reading)
            finish();
    };
    const auto send = [&] { socket->write(*bytes); };

    QObject::connect(socket.get(), &QIODevice::readyRead, &loop, takeBytes);
    QObject::connect(socket.get(), &QAbstractSocket::disconnected, &loop, [&] {
        takeBytes();
        closed = true;
        finish();
    });
    QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError error) {
        takeBytes();
        if (error == QAbstractSocket::RemoteHostClosedError)
            closed = true;
        else if (socketFailure.isEmpty())
            socketFailure = socket->errorString();
        finish();
    });
    if (tls) {
        // Not ignored: the handshake fails on them.
        QObject::connect(tls, &QSslSocket::sslErrors, &loop, [&](const QList<QSslError>& errors) {
            for (const QSslError& error : errors)
                certificateErrors.append(error.errorString());
        });
    }
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        finish();
    });
    if (!deadline.isForever())
        timer.start(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));

    if (result.reusedConnection) {
        send();
    } else if (tls) {
        QObject::connect(tls, &QSslSocket::encrypted, &loop, send);
        tls->connectToHostEncrypted(m_endpoint.host, m_endpoint.port);
    } else {
        QObject::connect(socket.get(), &QAbstractSocket::connected, &loop, send);
        socket->connectToHost(m_endpoint.host, m_endpoint.port);
    }
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    QObject::disconnect(socket.get(), nullptr, &loop, nullptr);

    if (parser.state() == HttpResponseParser::State::Reading && closed && !timedOut)
        parser.finishAtClose();
    const bool whole = parser.state() == HttpResponseParser::State::Complete;
    if (whole && parser.connectionReusable() && !closed && socketFailure.isEmpty() && idleAndOpen(*socket)) {
        if (m_kept)  // one kept by a call made while this one waited
            release(*m_kept);
        m_kept = std::move(socket);
        m_keptSince.start();
    } else if (whole && !closed && socketFailure.isEmpty()) {
        release(*socket);  // the answer asked for the close
    } else {
        closeAtOnce(*socket);
    }

    switch (parser.state()) {
    case HttpResponseParser::State::Complete:
        result.outcome = Outcome::Answered;
        result.response.status = parser.status();
        result.response.reason = parser.reason();
        result.response.headers = parser.headers();
        result.response.body = parser.takeBody();
        return result;
    case HttpResponseParser::State::TooLarge:
        result.outcome = Outcome::TooLarge;
        result.detail = parser.failure();
        return result;
    case HttpResponseParser::State::Malformed:
        result.outcome = Outcome::Malformed;
        result.detail = parser.failure();
        return result;
    case HttpResponseParser::State::Incomplete:
    case HttpResponseParser::State::Reading:
        break;
    }
    if (timedOut && parser.state() == HttpResponseParser::State::Reading) {
        result.outcome = Outcome::TimedOut;
        return result;
    }
    // Cut off: before the head, the reason is the link's (a refused connection, a certificate);
    // after it, that the body did not come whole.
    const QString linkFailure = !certificateErrors.isEmpty() ? certificateErrors.join(QStringLiteral("; ")) : socketFailure;
    if (parser.headComplete()) {
        result.outcome = Outcome::Incomplete;
        result.detail = !parser.failure().isEmpty() ? parser.failure() : linkFailure;
    } else {
        result.outcome = Outcome::NoAnswer;
        result.detail = !linkFailure.isEmpty() ? linkFailure : parser.failure();
    }
    if (result.detail.isEmpty())
        result.detail = QStringLiteral("a conexão terminou sem resposta");
    return result;
}

}  // namespace Sentinela::DataSnap
