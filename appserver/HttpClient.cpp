/*
 * Performs an HTTP/1.1 exchange over a Qt socket, plain or TLS, directly or through a proxy, and
 * reports failures in the Result instead of throwing. exchange() writes out the request, takes the
 * kept connection or opens a new one, and waits in a local event loop while the socket's signals
 * feed an HttpResponseParser. When the loop ends, the socket is kept or closed and the parser's
 * state becomes the Outcome. A connection passes from one call to the next in m_kept; it is moved
 * out while in use, so a call that arrives during the wait opens its own.
 */
#include "HttpClient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkProxy>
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

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::DataSnap::HttpClient)
};

}  // namespace

namespace Sentinela::DataSnap {

namespace {

// Bytes taken from the socket at a time.
constexpr qint64 kReadPiece = 256 * 1024;

bool isToken(QByteArrayView text)
{
    // These characters, blanks and control characters delimit the parts of an HTTP message, so a
    // method or a field name containing one would be read as something else.
    static constexpr QByteArrayView kSeparators = "\"(),/:;<=>?@[\\]{}";
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7f && !kSeparators.contains(c);
    });
}

// Visible ASCII only: a target has no blank, no line break, nothing outside ASCII.
bool isVisible(QByteArrayView text)
{
    // True for an empty text; requestBytes() therefore tests separately for an empty host and for
    // the target's leading slash.
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7f;
    });
}

bool isFieldValue(QByteArrayView text)
{
    // A line break would end the field and start another one. Bytes above ASCII are let through.
    return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// Whether a connection between exchanges is as it was left: open, and nothing came from the
// server since (not even its close, which only the system has seen yet).
bool idleAndOpen(QTcpSocket& socket)
{
    // Bytes that arrived unasked would be read as the beginning of the next answer.
    if (socket.state() != QAbstractSocket::ConnectedState || socket.bytesAvailable() > 0)
        return false;
    const qintptr descriptor = socket.socketDescriptor();
    if (descriptor < 0)
        return false;
    char byte = 0;
    // Looks without taking the byte and without waiting: 0 means the server closed, 1 that
    // something is pending, and only "would block" that the link is open and quiet. Under TLS this
    // sees raw records, so a pending record also counts as not idle.
    const ssize_t peeked = ::recv(int(descriptor), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// Closes with a reset: for a connection given up in the middle of an answer, or one the server
// closed first, so that no side keeps it in TIME_WAIT.
void closeAtOnce(QTcpSocket& socket)
{
    const qintptr descriptor = socket.socketDescriptor();
    if (descriptor >= 0) {
        // Linger switched on with a time of zero makes the close send a reset. It has to be set
        // before abort(), which gives up the descriptor.
        const linger reset{1, 0};
        ::setsockopt(int(descriptor), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    socket.abort();
}

// Closes the way the protocol asks (a TLS close alert, then the end of the stream) without
// waiting for the server.
void closeGracefully(QTcpSocket& socket)
{
    // Starts an orderly close; if that does not finish at once, a wait of zero milliseconds gives
    // it one chance to proceed, and abort() drops the rest. The state is tested because Qt does
    // not allow waiting on an unconnected socket.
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

QString withOriginal(const QString& reason, const QString& original)
{
    // Puts the system's own wording in parentheses after ours, unless it is empty or says the
    // same.
    return original.isEmpty() || original == reason ? reason : QStringLiteral("%1 (%2)").arg(reason, original);
}

// A socket's failure as a user reads it.
QString socketReason(QAbstractSocket::SocketError error, const QString& original, const QString& host)
{
    QString reason;
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        reason = Texto::tr("o servidor recusou a conexão (nenhum programa atende nesse endereço e porta)");
        break;
    case QAbstractSocket::RemoteHostClosedError:
        reason = Texto::tr("o servidor fechou a conexão");
        break;
    case QAbstractSocket::HostNotFoundError:
        reason = Texto::tr("o endereço %1 não foi encontrado (confira o nome do servidor e o DNS)").arg(host);
        break;
    case QAbstractSocket::SocketAccessError:
        reason = Texto::tr("o sistema não permitiu a conexão");
        break;
    case QAbstractSocket::SocketResourceError:
        reason = Texto::tr("faltaram recursos do sistema para a conexão");
        break;
    case QAbstractSocket::SocketTimeoutError:
        reason = Texto::tr("a conexão demorou demais");
        break;
    case QAbstractSocket::NetworkError:
        reason = Texto::tr("falha na rede (o servidor pode estar inalcançável)");
        break;
    case QAbstractSocket::SslHandshakeFailedError:
        reason = Texto::tr("a negociação TLS com o servidor falhou");
        break;
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        reason = Texto::tr("falha interna do TLS");
        break;
    default:
        reason = Texto::tr("falha de comunicação");
        break;
    }
    return withOriginal(reason, original);
}

// A certificate error as a user reads it.
QString certificateReason(const QSslError& error, const QString& host)
{
    QString reason;
    switch (error.error()) {
    case QSslError::CertificateExpired:
        reason = Texto::tr("o certificado do servidor expirou");
        break;
    case QSslError::CertificateNotYetValid:
        reason = Texto::tr("o certificado do servidor ainda não vale (confira o relógio deste computador)");
        break;
    case QSslError::HostNameMismatch:
        reason = Texto::tr("o certificado do servidor não é do endereço %1").arg(host);
        break;
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
        // All these errors mean that the chain leads to no authority known here, as with a
        // company's own authority that was not added to the endpoint.
        reason = Texto::tr("o certificado do servidor não foi emitido por uma autoridade em que este computador confia");
        break;
    case QSslError::CertificateRevoked:
        reason = Texto::tr("o certificado do servidor foi revogado");
        break;
    case QSslError::NoPeerCertificate:
        reason = Texto::tr("o servidor não apresentou certificado");
        break;
    case QSslError::CertificateUntrusted:
    case QSslError::CertificateRejected:
    case QSslError::InvalidPurpose:
        reason = Texto::tr("o certificado do servidor não vale para um servidor");
        break;
    default:
        reason = Texto::tr("o certificado do servidor é inválido");
        break;
    }
    return withOriginal(reason, error.errorString());
}

// The head of a proxy's answer to CONNECT, whole or not yet: its status line and fields.
struct TunnelAnswer {
    bool whole = false;
    int status = 0;
    QByteArray statusLine;
    qsizetype headBytes = 0;
};
TunnelAnswer tunnelAnswer(const QByteArray& bytes)
{
    // Returned as it is, with whole false, while the blank line that ends the head has not
    // arrived; the caller then waits for more bytes.
    TunnelAnswer answer;
    qsizetype end = bytes.indexOf("\r\n\r\n");
    qsizetype endLength = 4;
    if (end < 0) {
        // Also accepts a proxy that ends its lines with a bare line feed.
        end = bytes.indexOf("\n\n");
        endLength = 2;
    }
    if (end < 0)
        return answer;
    answer.whole = true;
    // Counts the blank line too: HTTP/1.1 200 OK followed by two CRLFs ends at 15 and gives 19.
    // Any byte beyond this is not part of the head.
    answer.headBytes = end + endLength;
    answer.statusLine = bytes.left(bytes.indexOf('\n')).trimmed();
    const QList<QByteArray> parts = answer.statusLine.split(' ');
    // A line that is not HTTP/1.x, or whose code is not a number, leaves status 0, which
    // exchange() reports as not being an HTTP proxy.
    if (parts.size() >= 2 && parts[0].startsWith("HTTP/1."))
        answer.status = parts[1].toInt();
    return answer;
}

}  // namespace

HttpClient::HttpClient(Endpoint endpoint) : m_endpoint(std::move(endpoint)) {}

HttpClient::~HttpClient()
{
    if (m_kept)
        release(*m_kept);
}

// Builds the whole request before any connection is touched; nullopt means that some part cannot
// be written without breaking the message.
std::optional<QByteArray> HttpClient::requestBytes(const Request& request) const
{
    QUrl authority;
    authority.setScheme(m_endpoint.useTls ? QStringLiteral("https") : QStringLiteral("http"));
    // StrictMode makes a malformed host invalid instead of letting QUrl repair it into another
    // name.
    authority.setHost(m_endpoint.host, QUrl::StrictMode);
    const bool defaultPort = m_endpoint.port == (m_endpoint.useTls ? 443 : 80);
    // -1 leaves the port out of the authority: port 443 under TLS gives just the host, 8443 gives
    // host:8443. QUrl also puts the brackets around an IPv6 address.
    authority.setPort(defaultPort ? -1 : m_endpoint.port);
    const QByteArray host = authority.authority(QUrl::FullyEncoded).toLatin1();
    if (!authority.isValid() || authority.host().isEmpty() || !isVisible(host))
        return std::nullopt;
    if (!isToken(request.method) || !request.target.startsWith('/') || !isVisible(request.target))
        return std::nullopt;

    // Through a proxy a plain request names the whole URL; a tunnel carries it as it is.
    const QByteArray target = m_endpoint.proxy && !m_endpoint.useTls ? "http://" + host + request.target : request.target;
    QByteArray bytes = request.method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    // Only for plain requests, which the proxy itself reads. Under TLS the credentials go in the
    // CONNECT, so the server at the end of the tunnel does not receive them.
    if (m_endpoint.proxy && !m_endpoint.useTls && !m_endpoint.proxy->userName.isEmpty())
        bytes += "Proxy-Authorization: Basic "
                 + (m_endpoint.proxy->userName + QLatin1Char(':') + m_endpoint.proxy->password).toUtf8().toBase64() + "\r\n";
    for (const auto& [name, value] : request.headers) {
        if (!isToken(name) || !isFieldValue(value))
            return std::nullopt;
        bytes += name + ": " + value + "\r\n";
    }
    // An empty body still announces a length of 0; without a body the field is left out.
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
    // Taken out of the member before it is judged, so m_kept is empty afterwards whether the
    // connection is used or released.
    std::unique_ptr<QTcpSocket> socket = std::move(m_kept);
    // The order matters: idleAndOpen() works on the socket, so it runs only after the thread has
    // been found to be the socket's own.
    if (m_keptSince.elapsed() <= kKeepIdleMs && socket->thread() == QThread::currentThread() && idleAndOpen(*socket))
        return socket;
    release(*socket);
    return {};
}

QByteArray HttpClient::connectRequest() const
{
    QUrl authority;
    authority.setHost(m_endpoint.host, QUrl::StrictMode);
    const QByteArray hostPort = authority.host(QUrl::FullyEncoded).toLatin1();
    // CONNECT names the port even when it is the default, unlike the Host field of requestBytes().
    // An IPv6 address gets its brackets here, since QUrl::host() returns it without them:
    // [::1]:443.
    const QByteArray target = (hostPort.contains(':') ? '[' + hostPort + ']' : hostPort) + ':' + QByteArray::number(m_endpoint.port);
    QByteArray bytes = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
    // Reads the proxy without testing for it: call this only for an endpoint that has one, as the
    // tunnel branch of exchange() does.
    if (!m_endpoint.proxy->userName.isEmpty())
        bytes += "Proxy-Authorization: Basic "
                 + (m_endpoint.proxy->userName + QLatin1Char(':') + m_endpoint.proxy->password).toUtf8().toBase64() + "\r\n";
    return bytes + "\r\n";
}

std::unique_ptr<QTcpSocket> HttpClient::newConnection(QString& failure) const
{
    if (!m_endpoint.useTls) {
        auto socket = std::make_unique<QTcpSocket>();
        // This class talks to the proxy itself; without this setting Qt could route the connection
        // through the application's proxy as well.
        socket->setProxy(QNetworkProxy::NoProxy);
        return socket;
    }
    if (!QSslSocket::supportsSsl()) {
        failure = Texto::tr("TLS não está disponível neste computador");
        return {};
    }
    auto socket = std::make_unique<QSslSocket>();
    socket->setProxy(QNetworkProxy::NoProxy);
    // Through a tunnel the socket connects to the proxy's address, so the name that the
    // certificate must match has to be given explicitly.
    socket->setPeerVerifyName(m_endpoint.host);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Adds to the default configuration's authorities, so certificates they vouch for are still
    // accepted.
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
        result.detail = Texto::tr("o pedido HTTP não pode ser escrito (endereço, caminho ou cabeçalho inválido)");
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
    // A kept connection already has its tunnel and its TLS session, so only a new one goes through
    // CONNECT. A plain request needs no tunnel: the proxy forwards it.
    const bool tunnel = tls && m_endpoint.proxy && !result.reusedConnection;

    HttpResponseParser parser(maxBodyBytes);
    if (request.bodySink)
        parser.setSinkChooser(request.bodySink);
    // Besides waiting, the loop is the context object of every connection below, so one disconnect
    // call can detach all the handlers, which capture locals by reference.
    QEventLoop loop;
    bool finished = false;
    bool closed = false;
    bool timedOut = false;
    bool inTunnel = tunnel;  // reading the proxy's answer to CONNECT
    QByteArray tunnelBytes;
    QString socketFailure;
    QString proxyFailure;
    QStringList certificateErrors;
    QStringList alerts;
    // May be called several times, and even before the loop runs, when quit() has no effect; the
    // flag is what then keeps exec() from starting.
    const auto finish = [&] {
        if (!finished) {
            finished = true;
            loop.quit();
        }
    };
    const auto send = [&] { socket->write(*bytes); };
    // The proxy's answer to CONNECT: with 2xx the tunnel is open and TLS begins in it.
    const auto readTunnel = [&] {
        tunnelBytes += socket->readAll();
        const TunnelAnswer answer = tunnelAnswer(tunnelBytes);
        if (!answer.whole) {
            // Without a limit, a proxy that never ends its head would make this buffer grow until
            // the deadline.
            if (tunnelBytes.size() > HttpResponseParser::kMaxHeadBytes) {
                proxyFailure = Texto::tr("o proxy %1 respondeu ao CONNECT com um cabeçalho longo demais").arg(m_endpoint.proxy->shown());
                finish();
            }
            return;
        }
        // Bytes after the head are refused even with a 2xx: in TLS the client speaks first, so
        // nothing can properly have come through the tunnel yet.
        if (answer.status < 200 || answer.status > 299 || tunnelBytes.size() > answer.headBytes) {
            const QString line = QString::fromLatin1(answer.statusLine.left(120));
            if (answer.status == 407)
                proxyFailure = Texto::tr("o proxy %1 exige usuário e senha (%2)").arg(m_endpoint.proxy->shown(), line);
            else if (answer.status == 0 || tunnelBytes.size() > answer.headBytes)
                proxyFailure = Texto::tr("o proxy %1 não respondeu ao CONNECT como um proxy HTTP (%2)").arg(m_endpoint.proxy->shown(), line);
            else
                proxyFailure = Texto::tr("o proxy %1 recusou abrir o túnel até %2:%3 (%4)")
                                   .arg(m_endpoint.proxy->shown(), m_endpoint.host)
                                   .arg(m_endpoint.port)
                                   .arg(line);
            finish();
            return;
        }
        // Cleared before TLS starts, so that what arrives from now on goes to the parser. The
        // request itself follows on the encrypted signal.
        inTunnel = false;
        tls->startClientEncryption();
    };
    // Everything the socket holds goes to the parser, also after the server has closed.
    const auto takeBytes = [&] {
        if (inTunnel) {
            readTunnel();
            return;
        }
        // Stops as soon as the parser leaves Reading. Bytes still in the socket then stay there,
        // and idleAndOpen() finds them and keeps the connection from being reused.
        while (parser.state() == HttpResponseParser::State::Reading && socket->bytesAvailable() > 0)
            parser.feed(socket->read(std::min(socket->bytesAvailable(), kReadPiece)));
        if (parser.state() != HttpResponseParser::State::Reading)
            finish();
    };

    QObject::connect(socket.get(), &QIODevice::readyRead, &loop, takeBytes);
    QObject::connect(socket.get(), &QAbstractSocket::disconnected, &loop, [&] {
        // The last bytes may arrive together with the close, so they are parsed before the close
        // is recorded.
        takeBytes();
        closed = true;
        finish();
    });
    QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError error) {
        takeBytes();
        // The server's close may be the regular end of an answer, so outside the tunnel it is not
        // a failure; finishAtClose() judges it later. Before the tunnel is open it is one. Of
        // several failures the first is kept.
        if (error == QAbstractSocket::RemoteHostClosedError && !inTunnel)
            closed = true;
        else if (socketFailure.isEmpty())
            socketFailure = socketReason(error, socket->errorString(), m_endpoint.proxy ? m_endpoint.proxy->host : m_endpoint.host);
        finish();
    });
    if (tls) {
        // Not ignored: the handshake fails on them.
        QObject::connect(tls, &QSslSocket::sslErrors, &loop, [&](const QList<QSslError>& errors) {
            // Collected because the handshake also raises a general socket error; these reasons
            // take its place in the message.
            for (const QSslError& error : errors)
                certificateErrors.append(certificateReason(error, m_endpoint.host));
        });
        QObject::connect(tls, &QSslSocket::alertReceived, &loop, [&](QSsl::AlertLevel level, QSsl::AlertType, const QString& description) {
            if (level == QSsl::AlertLevel::Fatal)
                alerts.append(description);
        });
    }
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        finish();
    });
    // A deadline without end reports -1 as its remaining time, which max() would turn into 0 and
    // so into a timeout at once.
    if (!deadline.isForever())
        timer.start(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));

    const QString connectHost = m_endpoint.proxy ? m_endpoint.proxy->host : m_endpoint.host;
    const quint16 connectPort = m_endpoint.proxy ? m_endpoint.proxy->port : m_endpoint.port;
    // An open connection emits neither connected nor encrypted again, so the request is written
    // directly.
    if (result.reusedConnection) {
        send();
    } else if (tunnel) {
        // The steps hang on signals: connected sends the CONNECT, readTunnel() starts TLS on a
        // 2xx, and encrypted sends the request. connectToHost() is used because the first
        // exchange, with the proxy, is unencrypted.
        QObject::connect(tls, &QSslSocket::encrypted, &loop, send);
        QObject::connect(socket.get(), &QAbstractSocket::connected, &loop, [&] { socket->write(connectRequest()); });
        socket->connectToHost(connectHost, connectPort);
    } else if (tls) {
        QObject::connect(tls, &QSslSocket::encrypted, &loop, send);
        tls->connectToHostEncrypted(m_endpoint.host, m_endpoint.port);
    } else {
        QObject::connect(socket.get(), &QAbstractSocket::connected, &loop, send);
        socket->connectToHost(connectHost, connectPort);
    }
    // Clicks and keys are held back while waiting, but other events are delivered, so another call
    // on this client can run inside this one.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    // The closing below can emit disconnected or an error, which must not reach the handlers any
    // more.
    QObject::disconnect(socket.get(), nullptr, &loop, nullptr);

    // Tells the parser that no more bytes will come. After a timeout it is left in Reading, by
    // which the code below recognises TimedOut.
    if (parser.state() == HttpResponseParser::State::Reading && closed && !timedOut)
        parser.finishAtClose();
    const bool whole = parser.state() == HttpResponseParser::State::Complete;
    // Kept only if the answer is whole, allows reuse and left nothing pending; any leftover would
    // corrupt the next exchange.
    if (whole && parser.connectionReusable() && !closed && socketFailure.isEmpty() && idleAndOpen(*socket)) {
        if (m_kept)  // one kept by a call made while this one waited
            release(*m_kept);
        m_kept = std::move(socket);
        m_keptSince.start();
    } else if (whole && !closed && socketFailure.isEmpty()) {
        release(*socket);  // the answer asked for the close
    } else {
        // The rest of an unfinished answer is unwanted, so there is no orderly end to wait for.
        closeAtOnce(*socket);
    }

    // The parser's verdict comes before the link's: an answer that arrived whole counts as
    // Answered even if the timer fired or the socket failed right after it.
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
    // Cut off: before the head, the reason is the link's (a refused connection, a certificate,
    // the proxy); after it, that the body did not come whole.
    QString linkFailure = !proxyFailure.isEmpty()        ? proxyFailure
                          : !certificateErrors.isEmpty() ? certificateErrors.join(QStringLiteral("; "))
                                                         : socketFailure;
    // An alert often tells why the server refused the handshake, so it is added to the reason
    // found on this side.
    if (!alerts.isEmpty())
        linkFailure += Texto::tr("; o servidor encerrou a negociação TLS com o alerta: %1").arg(alerts.join(QStringLiteral(", ")));
    if (parser.headComplete()) {
        result.outcome = Outcome::Incomplete;
        // After the head, the parser's reason is preferred because it describes the body; the
        // other branch prefers the link's reason.
        result.detail = !parser.failure().isEmpty() ? parser.failure() : linkFailure;
    } else {
        result.outcome = Outcome::NoAnswer;
        result.detail = !linkFailure.isEmpty() ? linkFailure : parser.failure();
    }
    // Makes sure that Incomplete and NoAnswer always carry a text to show.
    if (result.detail.isEmpty())
        result.detail = Texto::tr("a conexão terminou sem resposta");
    return result;
}

}  // namespace Sentinela::DataSnap
