#include "HttpClient.h"

#include <QEventLoop>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <memory>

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

}  // namespace

HttpClient::HttpClient(Endpoint endpoint) : m_endpoint(std::move(endpoint)) {}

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
    bytes += "Connection: close\r\n\r\n";
    if (request.body)
        bytes += *request.body;
    return bytes;
}

HttpClient::Result HttpClient::exchange(const Request& request, const QDeadlineTimer& deadline, qint64 maxBodyBytes) const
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

    std::unique_ptr<QTcpSocket> socket;
    QSslSocket* tls = nullptr;
    if (m_endpoint.useTls) {
        if (!QSslSocket::supportsSsl()) {
            result.detail = QStringLiteral("TLS não está disponível neste computador");
            return result;
        }
        auto secure = std::make_unique<QSslSocket>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        if (!m_endpoint.caCertificates.isEmpty())
            configuration.addCaCertificates(m_endpoint.caCertificates);
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        secure->setSslConfiguration(configuration);
        tls = secure.get();
        socket = std::move(secure);
    } else {
        socket = std::make_unique<QTcpSocket>();
    }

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
        QObject::connect(tls, &QSslSocket::encrypted, &loop, send);
    } else {
        QObject::connect(socket.get(), &QAbstractSocket::connected, &loop, send);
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

    if (tls)
        tls->connectToHostEncrypted(m_endpoint.host, m_endpoint.port);
    else
        socket->connectToHost(m_endpoint.host, m_endpoint.port);
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    QObject::disconnect(socket.get(), nullptr, &loop, nullptr);
    socket->abort();

    if (parser.state() == HttpResponseParser::State::Reading && closed && !timedOut)
        parser.finishAtClose();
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
