// The link through what a real deployment meets over hours and through company networks: a
// session the server ends (forgotten, and the call made once more only when the server refused
// it for the session alone), a session that expires on the client's clock, an HTTP proxy from
// the environment (plain requests and CONNECT for TLS, with credentials), a stream sent as the
// raw content of the answer and written to its destination as it comes, and the reasons a user
// reads when the network or the server fails.

#include "ProxyTeste.h"
#include "ServidorTeste.h"
#include "prxBrenta.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Sentinela::DataSnap;
using Sentinela::Test::PedidoHttp;
using Sentinela::Test::ProxyTeste;
using Sentinela::Test::RespostaHttp;
using Sentinela::Test::ServidorTeste;
Q_DECLARE_METATYPE(RespostaHttp)

namespace {

const QString M = QStringLiteral("TdmConexaoServer.");
// A name no resolver knows: a call to it works only through a proxy that connects for it.
const QString kSoPeloProxy = QStringLiteral("servidor-aplicacao.invalid");

const char* const kVariaveisDeProxy[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY",
                                         "all_proxy", "ALL_PROXY"};

void limparAmbiente()
{
    for (const char* name : kVariaveisDeProxy)
        qunsetenv(name);
}

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The bytes of a generated stream at an offset: a pattern that a shift or a lost piece breaks.
char byteDoFluxo(qint64 at)
{
    return char((at * 131 + (at >> 12)) & 0xff);
}

// A server that answers every request with a stream of the given size as the raw content of a
// 200 answer (by its length or in chunks), writing it a piece at a time as the client reads, so
// that it never holds more than a few MiB of it.
class FonteBruta : public QTcpServer {
public:
    FonteBruta(qint64 size, bool chunked) : m_size(size), m_chunked(chunked) { listen(QHostAddress::LocalHost, 0); }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        auto sent = std::make_shared<qint64>(-1);
        const auto pump = [this, socket, sent] {
            constexpr qint64 kPiece = 1024 * 1024;
            while (*sent >= 0 && *sent < m_size && socket->bytesToWrite() < 4 * kPiece) {
                const qint64 n = std::min(kPiece, m_size - *sent);
                QByteArray piece(n, Qt::Uninitialized);
                for (qint64 i = 0; i < n; ++i)
                    piece[i] = byteDoFluxo(*sent + i);
                if (m_chunked)
                    piece = QByteArray::number(n, 16) + "\r\n" + piece + "\r\n";
                socket->write(piece);
                *sent += n;
                if (*sent == m_size && m_chunked)
                    socket->write("0\r\n\r\n");
            }
        };
        connect(socket, &QTcpSocket::readyRead, socket, [socket, sent, pump, this] {
            socket->readAll();
            if (*sent >= 0)
                return;
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
            head += m_chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                              : "Content-Length: " + QByteArray::number(m_size) + "\r\n";
            socket->write(head + "\r\n");
            *sent = 0;
            pump();
        });
        connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    qint64 m_size;
    bool m_chunked;
};

// The process's resident memory and its peak since the last reset (Linux: VmRSS, VmHWM in KiB).
qint64 memoria(const char* campo)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(campo))
            return line.mid(qsizetype(qstrlen(campo))).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}
bool zerarPico()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

bool openssl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("openssl")), arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace

class TestRede : public QObject {
    Q_OBJECT

    std::unique_ptr<ServidorTeste> server;
    std::unique_ptr<TDBXConnection> connection;
    std::unique_ptr<TdmConexaoServerClient> proxy;

    ConnectionSettings settings(const QString& host = QStringLiteral("127.0.0.1")) const
    {
        ConnectionSettings s;
        s.host = host;
        s.port = server->porta();
        s.timeoutMs = 10000;
        return s;
    }
    void ligar(const ConnectionSettings& s)
    {
        proxy.reset();
        connection = std::make_unique<TDBXConnection>(s);
        proxy = std::make_unique<TdmConexaoServerClient>(connection.get());
    }
    QString falhaDe(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const Sentinela::Db::DbError& error) {
            return error.message();
        }
        return {};
    }

private slots:
    void init()
    {
        limparAmbiente();
        server = std::make_unique<ServidorTeste>();
        QVERIFY(server->iniciar());
        ligar(settings());
    }
    void cleanup()
    {
        proxy.reset();
        connection.reset();
        server.reset();
        limparAmbiente();
    }

    // A server that ended the session answers the next call of it with a refusal that says
    // so: the client forgets the session and sends the call once more, without it; the server
    // ran the method once. A refusal of a call that carried no session, or of the call made once
    // more, is the caller's error: the call is never sent a third time.
    void sessaoEncerradaPeloServidor_data()
    {
        QTest::addColumn<RespostaHttp>("recusa");
        QTest::addColumn<bool>("recusaSempre");  // the server refuses the call made once more too
        const RespostaHttp comoPlataforma(403, json({{"SessionExpired", "Session has expired"}}));
        const RespostaHttp comoErro(500, json({{"error", "Session has expired"}}));
        QTest::newRow("403 with SessionExpired") << comoPlataforma << false;
        QTest::newRow("error \"Session has expired\"") << comoErro << false;
        QTest::newRow("refused again") << comoErro << true;
    }
    void sessaoEncerradaPeloServidor()
    {
        QFETCH(RespostaHttp, recusa);
        QFETCH(bool, recusaSempre);
        int execucoes = 0;
        bool encerrada = false;
        int sessoes = 0;
        server->bruto([&](const PedidoHttp& pedido) {
            const QByteArray pragma = pedido.headers.value("pragma");
            if ((encerrada && !pragma.isEmpty()) || (recusaSempre && execucoes > 0))
                return recusa;
            ++execucoes;
            RespostaHttp resposta(200, json({{"result", QJsonArray{true}}}));
            if (pragma.isEmpty())
                resposta.headers.append({"Pragma", "dssession=S" + QByteArray::number(++sessoes) + ",dssessionexpires=1200000"});
            return resposta;
        });
        QVERIFY(proxy->EmTransacao());
        QCOMPARE(connection->sessionId(), QByteArray("S1"));
        encerrada = true;
        const QString falha = falhaDe([&] { QVERIFY(proxy->EmTransacao()); });
        QCOMPARE(server->pedidos().size(), 3);
        QCOMPARE(server->pedidos().at(1).headers.value("pragma"), QByteArray("dssession=S1"));
        QVERIFY(!server->pedidos().at(2).headers.contains("pragma"));
        if (recusaSempre) {
            QVERIFY2(falha.contains(QStringLiteral("sessão")), qPrintable(falha));
            QCOMPARE(execucoes, 1);
            return;
        }
        QCOMPARE(falha, QString());
        QCOMPARE(execucoes, 2);
        QCOMPARE(connection->sessionId(), QByteArray("S2"));
        // The new session is used from then on.
        encerrada = false;
        QVERIFY(proxy->EmTransacao());
        QCOMPARE(server->pedidos().last().headers.value("pragma"), QByteArray("dssession=S2"));

        // A call that carried no session and is refused for one is not sent again.
        ligar(settings());
        recusaSempre = true;
        const qsizetype antes = server->pedidos().size();
        QVERIFY(!falhaDe([&] { proxy->EmTransacao(); }).isEmpty());
        QCOMPARE(server->pedidos().size(), antes + 1);
    }

    // The server says when the session expires without activity (dssessionexpires, in ms): the
    // client does not send a session past that time.
    void sessaoVenceNoCliente_data()
    {
        QTest::addColumn<int>("validadeMs");
        QTest::addColumn<bool>("enviada");
        QTest::newRow("expired") << 100 << false;
        QTest::newRow("still valid") << 600000 << true;
        QTest::newRow("0: never expires") << 0 << true;
    }
    void sessaoVenceNoCliente()
    {
        QFETCH(int, validadeMs);
        QFETCH(bool, enviada);
        server->bruto([&](const PedidoHttp&) {
            RespostaHttp resposta(200, json({{"result", QJsonArray{true}}}));
            resposta.headers.append({"Pragma", "dssession=S1,dssessionexpires=" + QByteArray::number(validadeMs)});
            return resposta;
        });
        QVERIFY(proxy->EmTransacao());
        QTest::qWait(400);
        QVERIFY(proxy->EmTransacao());
        QCOMPARE(server->pedidos().last().headers.contains("pragma"), enviada);
    }

    // http_proxy, https_proxy and no_proxy as curl reads them: a call to a name that only the
    // proxy connects for works through it, with the proxy's credentials of its URL; no_proxy
    // and loopback addresses go straight to the server.
    void proxyDoAmbiente_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("usuarioDoProxy");  // required by the proxy when not empty
        QTest::addColumn<QString>("credenciaisNaUrl");
        QTest::addColumn<QString>("noProxy");
        QTest::addColumn<bool>("peloProxy");
        QTest::addColumn<QString>("falha");  // empty: the call works
        QTest::newRow("through the proxy") << kSoPeloProxy << "" << "" << "" << true << "";
        QTest::newRow("with the proxy's credentials") << kSoPeloProxy << "empresa" << "empresa:s%40nha@" << "" << true << "";
        QTest::newRow("credentials the proxy needs, not given")
            << kSoPeloProxy << "empresa" << "" << "" << true << "proxy exige usuário e senha";
        QTest::newRow("a host in no_proxy") << kSoPeloProxy << "" << "" << "exemplo.com,.invalid" << false
                                            << "não foi encontrado";
        QTest::newRow("no_proxy *") << kSoPeloProxy << "" << "" << "*" << false << "não foi encontrado";
        QTest::newRow("a loopback address") << "127.0.0.1" << "" << "" << "" << false << "";
    }
    void proxyDoAmbiente()
    {
        QFETCH(QString, host);
        QFETCH(QString, usuarioDoProxy);
        QFETCH(QString, credenciaisNaUrl);
        QFETCH(QString, noProxy);
        QFETCH(bool, peloProxy);
        QFETCH(QString, falha);
        ProxyTeste empresa;
        QVERIFY(empresa.iniciar());
        if (!usuarioDoProxy.isEmpty())
            empresa.exigirUsuario(usuarioDoProxy.toUtf8(), "s@nha");
        qputenv("http_proxy", QStringLiteral("http://%1%2:%3").arg(credenciaisNaUrl, QStringLiteral("127.0.0.1")).arg(empresa.porta()).toUtf8());
        if (!noProxy.isEmpty())
            qputenv("no_proxy", noProxy.toUtf8());
        server->metodo(M + "EmTransacao", [](const QJsonArray&) { return QJsonArray{true}; });
        ligar(settings(host));
        const QString motivo = falhaDe([&] { QVERIFY(proxy->EmTransacao()); });
        QVERIFY2(falha.isEmpty() ? motivo.isEmpty() : motivo.contains(falha), qPrintable(motivo));
        QCOMPARE(!empresa.pedidos().isEmpty(), peloProxy);
        if (peloProxy) {
            QCOMPARE(empresa.pedidos().first().linha,
                     QStringLiteral("GET http://%1:%2/datasnap/rest/TdmConexaoServer/EmTransacao HTTP/1.1")
                         .arg(host)
                         .arg(server->porta())
                         .toLatin1());
        }
        if (!credenciaisNaUrl.isEmpty())
            QCOMPARE(empresa.pedidos().first().autorizacao, "Basic " + QByteArray("empresa:s@nha").toBase64());
    }

    // The link's own setting wins over the environment: its proxy is used for every call (also
    // to a loopback address), its "none" goes straight to the server.
    void proxyDaLigacao_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("modo");
        QTest::addColumn<bool>("credenciaisNaLigacao");
        QTest::addColumn<bool>("peloProxy");
        QTest::addColumn<QString>("falha");
        const int explicito = int(ProxySettings::Mode::Explicit);
        QTest::newRow("the link's proxy, not the environment's") << kSoPeloProxy << explicito << false << true << "";
        QTest::newRow("the link's proxy with its credentials") << kSoPeloProxy << explicito << true << true << "";
        QTest::newRow("the link's proxy for a loopback address") << "127.0.0.1" << explicito << false << true << "";
        QTest::newRow("the link's none") << kSoPeloProxy << int(ProxySettings::Mode::None) << false << false
                                         << "não foi encontrado";
    }
    void proxyDaLigacao()
    {
        QFETCH(QString, host);
        QFETCH(int, modo);
        QFETCH(bool, credenciaisNaLigacao);
        QFETCH(bool, peloProxy);
        QFETCH(QString, falha);
        ProxyTeste ambiente, daLigacao;
        QVERIFY(ambiente.iniciar() && daLigacao.iniciar());
        if (credenciaisNaLigacao)
            daLigacao.exigirUsuario("empresa", "s@nha");
        qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(ambiente.porta()).toUtf8());
        server->metodo(M + "EmTransacao", [](const QJsonArray&) { return QJsonArray{true}; });
        ConnectionSettings s = settings(host);
        s.proxy.mode = ProxySettings::Mode(modo);
        s.proxy.url = QStringLiteral("127.0.0.1:%1").arg(daLigacao.porta());
        if (credenciaisNaLigacao) {
            s.proxy.userName = QStringLiteral("empresa");
            s.proxy.password = QStringLiteral("s@nha");
        }
        ligar(s);
        const QString motivo = falhaDe([&] { QVERIFY(proxy->EmTransacao()); });
        QVERIFY2(falha.isEmpty() ? motivo.isEmpty() : motivo.contains(falha), qPrintable(motivo));
        QVERIFY(ambiente.pedidos().isEmpty());
        QCOMPARE(daLigacao.pedidos().size(), peloProxy ? 1 : 0);

        // A proxy that is no HTTP proxy is refused when it is set.
        ProxySettings socks;
        socks.mode = ProxySettings::Mode::Explicit;
        socks.url = QStringLiteral("socks5://127.0.0.1:1080");
        try {
            connection->setProxy(socks);
            QFAIL("set");
        } catch (const InvalidOperationError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("só proxies HTTP")), qPrintable(error.message()));
        }
    }

    // TLS through the proxy: a CONNECT tunnel, and the server's certificate checked against the
    // name the link was given (not the proxy's).
    void proxyComTls()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty() || !QSslSocket::supportsSsl())
            QSKIP("no openssl to make a certificate, or no TLS backend");
        QTemporaryDir dir;
        QVERIFY(openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1",
                         "-subj", "/CN=" + kSoPeloProxy, "-addext", "subjectAltName=DNS:" + kSoPeloProxy, "-keyout",
                         dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")}));
        QFile certFile(dir.filePath("cert.pem")), keyFile(dir.filePath("key.pem"));
        QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        const QSslCertificate cert(&certFile, QSsl::Pem);
        const QSslKey key(&keyFile, QSsl::Ec, QSsl::Pem);
        server->usarTls(cert, key);
        server->metodo(M + "GetMensagemErro", [](const QJsonArray&) { return QJsonArray{"pelo túnel"}; });
        ProxyTeste empresa;
        QVERIFY(empresa.iniciar());
        empresa.exigirUsuario("empresa", "s@nha");
        qputenv("https_proxy", QStringLiteral("empresa:s%40nha@127.0.0.1:%1").arg(empresa.porta()).toUtf8());
        ConnectionSettings s = settings(kSoPeloProxy);
        s.useTls = true;
        s.caCertificates = {cert};
        ligar(s);
        QString lido;
        const QString motivo = falhaDe([&] { lido = proxy->GetMensagemErro(); });
        QVERIFY2(motivo.isEmpty(), qPrintable(motivo));
        QCOMPARE(lido, QStringLiteral("pelo túnel"));
        QCOMPARE(empresa.pedidos().size(), 1);
        QCOMPARE(empresa.pedidos().first().linha,
                 QStringLiteral("CONNECT %1:%2 HTTP/1.1").arg(kSoPeloProxy).arg(server->porta()).toLatin1());
    }

    // The platform's default for a stream result: the raw stream as the content of the answer.
    // It is written to the stream the caller gets as it comes, never held whole in memory.
    void fluxoBruto_data()
    {
        QTest::addColumn<qint64>("tamanho");
        QTest::addColumn<bool>("emBlocos");
        QTest::newRow("200 MB by its length") << qint64(200) * 1000 * 1000 << false;
        QTest::newRow("5 MB in chunks") << qint64(5) * 1000 * 1000 << true;
    }
    void fluxoBruto()
    {
        QFETCH(qint64, tamanho);
        QFETCH(bool, emBlocos);
        FonteBruta fonte(tamanho, emBlocos);
        QVERIFY(fonte.isListening());
        ConnectionSettings s;
        s.port = fonte.serverPort();
        s.timeoutMs = 120000;
        ligar(s);
        const bool medir = zerarPico();
        const qint64 antes = memoria("VmRSS:");
        QIODevice* stream = nullptr;
        bool achou = false;
        const QString motivo = falhaDe([&] { achou = proxy->MostraMonitor(QStringLiteral("sessão 1"), stream); });
        QVERIFY2(motivo.isEmpty(), qPrintable(motivo));
        QVERIFY(achou);
        const qint64 pico = memoria("VmHWM:") - antes;
        if (medir)
            qInfo("%lld bytes: the peak grew by %lld KiB", tamanho, pico / 1024);
        QVERIFY(stream);
        QCOMPARE(stream->size(), tamanho);
        QByteArray piece;
        for (qint64 at = 0; at < tamanho; at += piece.size()) {
            piece = stream->read(1024 * 1024);
            QVERIFY(!piece.isEmpty());
            for (qsizetype i = 0; i < piece.size(); ++i)
                if (piece[i] != byteDoFluxo(at + i))
                    QFAIL(qPrintable(QStringLiteral("byte %1 differs").arg(at + i)));
        }
        QVERIFY(stream->atEnd());
#if !defined(__SANITIZE_ADDRESS__)
        // The peak stays far below the stream: a copy of it in memory would be 200 MB.
        if (medir && tamanho > 100 * 1000 * 1000)
            QVERIFY2(pico < 48 * 1024 * 1024, qPrintable(QStringLiteral("peak grew by %1 MiB").arg(pico >> 20)));
#else
        Q_UNUSED(pico);
        Q_UNUSED(medir);
#endif
    }

    // The reasons a user reads, in Portuguese; the platform's own words may follow in
    // parentheses, never stand alone.
    void motivosEmPortugues_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("semServidor");
        QTest::addColumn<RespostaHttp>("resposta");
        QTest::addColumn<QString>("fragmento");
        QTest::newRow("nobody listens") << "127.0.0.1" << true << RespostaHttp() << "recusou a conexão";
        QTest::newRow("unknown host") << kSoPeloProxy << false << RespostaHttp() << "não foi encontrado";
        QTest::newRow("JSON cut short") << "127.0.0.1" << false << RespostaHttp(200, "{\"result\":[\"a") << "JSON";
        QTest::newRow("JSON with a bad value") << "127.0.0.1" << false << RespostaHttp(200, "{\"result\":[tru]}") << "JSON";
        RespostaHttp redirect(302, {});
        redirect.headers.append(std::pair<QByteArray, QByteArray>("Location", "https://outro.exemplo/datasnap/rest/"));
        QTest::newRow("redirect") << "127.0.0.1" << false << redirect
                                  << "https://outro.exemplo/datasnap/rest/; redirecionamentos não são seguidos";
    }
    void motivosEmPortugues()
    {
        QFETCH(QString, host);
        QFETCH(bool, semServidor);
        QFETCH(RespostaHttp, resposta);
        QFETCH(QString, fragmento);
        ConnectionSettings s = settings(host);
        server->bruto([&](const PedidoHttp&) { return resposta; });
        if (semServidor)
            server->close();
        ligar(s);
        const QString motivo = falhaDe([&] { proxy->EmTransacao(); });
        QVERIFY2(motivo.contains(fragmento), qPrintable(motivo));
        // None of Qt's own JSON reasons or socket texts without a Portuguese one before them.
        for (int code = QJsonParseError::UnterminatedObject; code <= QJsonParseError::GarbageAtEnd; ++code) {
            QJsonParseError error{};
            error.error = QJsonParseError::ParseError(code);
            QVERIFY2(!motivo.contains(error.errorString()), qPrintable(motivo));
        }
        QVERIFY2(!motivo.contains(QStringLiteral(": Connection refused")), qPrintable(motivo));
        QVERIFY2(!motivo.contains(QStringLiteral(": Host ")), qPrintable(motivo));
    }
};

QTEST_MAIN(TestRede)
#include "test_rede.moc"
