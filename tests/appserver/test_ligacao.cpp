// The link a host makes to the application server: its arguments (the certificate authority of
// the company, a password over plain HTTP only when asked for), a call over TLS to a server
// whose certificate that private authority signed, and the C interface that hands the link to
// the host (loaded with dlopen, as a host loads it), with its thread rule.

#include "sentinela.h"

#include "HostLink.h"
#include "RemoteServerHttp.h"
#include "ServidorTeste.h"

#include <QFile>
#include <QProcess>
#include <QSslError>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

#include <thread>

using namespace Sentinela;
using namespace Sentinela::DataSnap;
using Test::ServidorTeste;

namespace {

// A host's UTF-16 text that lives for the statement.
struct Texto {
    std::u16string value;
    explicit Texto(const QString& s) : value(reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size())) {}
    operator const char16_t*() const { return value.c_str(); }
};

// The exports of the application-server link, resolved by name as a host resolves them.
struct Biblioteca {
    void* handle = nullptr;
    decltype(&::SentinelaCriaServidorRemoto) cria = nullptr;
    decltype(&::SentinelaCriaServidorRemotoEx) criaEx = nullptr;
    decltype(&::SentinelaLiberaServidorRemoto) libera = nullptr;
    decltype(&::SentinelaCriaConexaoSC) criaSC = nullptr;
    decltype(&::SentinelaLiberaConexaoSC) liberaSC = nullptr;
    decltype(&::AbreConsulta) abreConsulta = nullptr;
    decltype(&::SentinelaUltimoErro) ultimoErro = nullptr;
    decltype(&::SentinelaDefineProxyServidorRemoto) defineProxy = nullptr;

    bool carregar()
    {
        handle = dlopen(SENTINELA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return false;
        const auto resolve = [this](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
            return fn != nullptr;
        };
        return resolve(cria, "SentinelaCriaServidorRemoto") && resolve(criaEx, "SentinelaCriaServidorRemotoEx")
               && resolve(libera, "SentinelaLiberaServidorRemoto") && resolve(criaSC, "SentinelaCriaConexaoSC")
               && resolve(liberaSC, "SentinelaLiberaConexaoSC") && resolve(abreConsulta, "AbreConsulta")
               && resolve(ultimoErro, "SentinelaUltimoErro") && resolve(defineProxy, "SentinelaDefineProxyServidorRemoto");
    }
    QString erro() const { return QString::fromUtf16(ultimoErro()); }
};

bool openssl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("openssl")), arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QByteArray conteudo(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestLigacao : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    Biblioteca m_lib;
    bool m_tls = false;
    QSslCertificate m_certificado;
    QSslKey m_chave;

    QString arquivo(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    // A private authority (as a company runs one), a server certificate it signed for
    // 127.0.0.1, and another authority that signed nothing of this server.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_lib.carregar(), dlerror());
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty() || !QSslSocket::supportsSsl())
            return;
        const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        QVERIFY(openssl(QStringList{"req", "-x509"} + ec + QStringList{"-days", "2", "-subj", "/CN=Autoridade Ondara Teste",
                                                                      "-addext", "basicConstraints=critical,CA:TRUE",
                                                                      "-addext", "keyUsage=critical,keyCertSign,cRLSign",
                                                                      "-keyout", arquivo("ac.key"), "-out", arquivo("ac.pem")}));
        QVERIFY(openssl(QStringList{"req", "-x509"} + ec + QStringList{"-days", "2", "-subj", "/CN=Outra Autoridade",
                                                                      "-addext", "basicConstraints=critical,CA:TRUE",
                                                                      "-keyout", arquivo("outra.key"), "-out", arquivo("outra.pem")}));
        QVERIFY(openssl(QStringList{"req"} + ec + QStringList{"-subj", "/CN=127.0.0.1", "-keyout", arquivo("servidor.key"),
                                                             "-out", arquivo("servidor.csr")}));
        QFile extensions(arquivo("ext.cnf"));
        QVERIFY(extensions.open(QIODevice::WriteOnly));
        extensions.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        extensions.close();
        QVERIFY(openssl({"x509", "-req", "-in", arquivo("servidor.csr"), "-CA", arquivo("ac.pem"), "-CAkey", arquivo("ac.key"),
                         "-CAcreateserial", "-days", "2", "-extfile", arquivo("ext.cnf"), "-out", arquivo("servidor.pem")}));
        QVERIFY(openssl({"x509", "-in", arquivo("ac.pem"), "-outform", "DER", "-out", arquivo("ac.der")}));
        m_certificado = QSslCertificate(conteudo(arquivo("servidor.pem")), QSsl::Pem);
        m_chave = QSslKey(conteudo(arquivo("servidor.key")), QSsl::Ec, QSsl::Pem);
        QVERIFY(!m_certificado.isNull() && !m_chave.isNull());
        m_tls = true;
    }

    // The authority the host passes, as PEM text or as a file, is what lets the link trust the
    // server; without it, or with another, the call fails on the certificate.
    void autoridadeDaEmpresa_data()
    {
        QTest::addColumn<QString>("autoridade");  // "@name": the file's text; a name: the file's path
        QTest::addColumn<bool>("confia");
        QTest::addColumn<QString>("host");  // the certificate names 127.0.0.1 alone
        QTest::addColumn<int>("motivo");    // the certificate error the failure names
        QTest::addColumn<QString>("portugues");  // and how the user reads it
        const QString ip = QStringLiteral("127.0.0.1");
        const int none = QSslError::NoError;
        const int untrusted = QSslError::UnableToGetLocalIssuerCertificate;
        const QString naoConfiavel = QStringLiteral("não foi emitido por uma autoridade em que este computador confia");
        QTest::newRow("the system's authorities alone") << "" << false << ip << untrusted << naoConfiavel;
        QTest::newRow("the authority as PEM text") << "@ac.pem" << true << ip << none << "";
        QTest::newRow("the authority as a PEM file") << "ac.pem" << true << ip << none << "";
        QTest::newRow("the authority as a DER file") << "ac.der" << true << ip << none << "";
        QTest::newRow("another authority") << "outra.pem" << false << ip << untrusted << naoConfiavel;
        QTest::newRow("the authority, another host name") << "ac.pem" << false << QStringLiteral("localhost")
                                                          << int(QSslError::HostNameMismatch)
                                                          << "o certificado do servidor não é do endereço localhost";
    }
    void autoridadeDaEmpresa()
    {
        if (!m_tls)
            QSKIP("no openssl to make the certificates, or no TLS backend");
        QFETCH(QString, autoridade);
        QFETCH(bool, confia);
        QFETCH(QString, host);
        QFETCH(int, motivo);
        QFETCH(QString, portugues);
        ServidorTeste server;
        QVERIFY(server.iniciar());
        server.usarTls(m_certificado, m_chave);
        server.exigirUsuario(QStringLiteral("ondara"), QStringLiteral("s3nh@"));
        server.metodo(QStringLiteral("TdmConexaoServer.AS_GetProviderNames"), "", [](const QJsonArray&) {
            return QJsonArray{"dspAux"};
        });
        HostLinkArguments arguments;
        arguments.host = host;
        arguments.port = server.porta();
        arguments.tls = true;
        arguments.userName = QStringLiteral("ondara");
        arguments.password = QStringLiteral("s3nh@");
        arguments.timeoutMs = 20000;
        if (autoridade.startsWith(QLatin1Char('@')))
            arguments.certificateAuthority = QString::fromLatin1(conteudo(m_dir.filePath(autoridade.mid(1))));
        else if (!autoridade.isEmpty())
            arguments.certificateAuthority = m_dir.filePath(autoridade);
        TDBXConnection connection(hostLinkSettings(arguments));
        TCustomRemoteServer remote(connection);
        if (confia) {
            QCOMPARE(remote.providerNames(), QStringList{QStringLiteral("dspAux")});
            QCOMPARE(server.pedidos().size(), 1);
            return;
        }
        try {
            remote.providerNames();
            QFAIL("no error");
        } catch (const TransportError& error) {
            const QString reason = QSslError(QSslError::SslError(motivo)).errorString();
            QVERIFY2(error.message().contains(portugues + QStringLiteral(" (") + reason + QLatin1Char(')')),
                     qPrintable(error.message()));
        }
        QVERIFY(server.pedidos().isEmpty());  // the password never left
    }

    void argumentos_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("porta");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("autoridade");
        QTest::addColumn<uint>("opcoes");
        QTest::addColumn<QString>("fragmento");  // empty: the link is made
        QTest::newRow("no host") << "" << 8080 << false << "" << "" << 0u << "sem endereço";
        QTest::newRow("host with a blank") << "a b" << 8080 << false << "" << "" << 0u << "Endereço inválido";
        QTest::newRow("host with a path") << "h/x" << 8080 << false << "" << "" << 0u << "Endereço inválido";
        QTest::newRow("port 0") << "h" << 0 << false << "" << "" << 0u << "Porta inválida";
        QTest::newRow("port beyond 65535") << "h" << 70000 << false << "" << "" << 0u << "Porta inválida";
        QTest::newRow("unknown option") << "h" << 8080 << false << "" << "" << 0x6u << "Opções desconhecidas";
        QTest::newRow("password over plain HTTP") << "h" << 8080 << false << "s" << "" << 0u << "sem TLS";
        QTest::newRow("password over plain HTTP, asked for") << "h" << 8080 << false << "s" << "" << 1u << "";
        QTest::newRow("password over TLS") << "h" << 443 << true << "s" << "" << 0u << "";
        QTest::newRow("authority without TLS") << "h" << 8080 << false << "" << "-----BEGIN CERTIFICATE-----" << 0u
                                               << "só vale para uma ligação com TLS";
        QTest::newRow("PEM text without a certificate") << "h" << 443 << true << "" << "-----BEGIN CERTIFICATE-----\nxx\n" << 0u
                                                        << "nenhum certificado PEM";
        QTest::newRow("missing authority file") << "h" << 443 << true << "" << "/nao/existe/ac.pem" << 0u
                                                << "Não foi possível ler";
    }
    void argumentos()
    {
        QFETCH(QString, host);
        QFETCH(int, porta);
        QFETCH(bool, tls);
        QFETCH(QString, senha);
        QFETCH(QString, autoridade);
        QFETCH(uint, opcoes);
        QFETCH(QString, fragmento);
        HostLinkArguments arguments{host, porta, tls, QStringLiteral("ondara"), senha, 0, autoridade, opcoes};
        if (fragmento.isEmpty()) {
            const ConnectionSettings settings = hostLinkSettings(arguments);
            QCOMPARE(settings.allowCredentialsWithoutTls, bool(opcoes & 1));
            TDBXConnection made(settings);
            return;
        }
        try {
            hostLinkSettings(arguments);
            QFAIL("made");
        } catch (const Db::DbError& error) {
            QVERIFY2(error.message().contains(fragmento), qPrintable(error.message()));
        }
    }

    // The exports a host calls: the old one keeps its meaning but for a password over plain
    // HTTP, the new one takes the authority and the host's explicit option.
    void exportacoes()
    {
        QVERIFY(!m_lib.cria(Texto(QStringLiteral("127.0.0.1")), 8080, 0, Texto(QStringLiteral("ondara")),
                            Texto(QStringLiteral("s3nha")), 0));
        QVERIFY2(m_lib.erro().contains(QStringLiteral("SENTINELA_PERMITE_SENHA_SEM_TLS")), qPrintable(m_lib.erro()));
        SentinelaRemoteServer* semSenha = m_lib.cria(Texto(QStringLiteral("127.0.0.1")), 8080, 0, Texto(QStringLiteral("ondara")), nullptr, 0);
        QVERIFY(semSenha);
        m_lib.libera(semSenha);
        SentinelaRemoteServer* tls = m_lib.cria(Texto(QStringLiteral("127.0.0.1")), 8443, 1, Texto(QStringLiteral("ondara")),
                                                Texto(QStringLiteral("s3nha")), 0);
        QVERIFY(tls);
        m_lib.libera(tls);

        SentinelaRemoteServer* pedida = m_lib.criaEx(Texto(QStringLiteral("127.0.0.1")), 8080, 0, Texto(QStringLiteral("ondara")),
                                                     Texto(QStringLiteral("s3nha")), 0, nullptr, SENTINELA_PERMITE_SENHA_SEM_TLS);
        QVERIFY2(pedida, qPrintable(m_lib.erro()));
        m_lib.libera(pedida);
        // A host that is no host name is refused when the link is made, not at its first call.
        QVERIFY(!m_lib.criaEx(Texto(QStringLiteral("a b")), 8080, 0, nullptr, nullptr, 0, nullptr, 0));
        QVERIFY2(m_lib.erro().contains(QStringLiteral("Endereço inválido")), qPrintable(m_lib.erro()));
        QVERIFY(!m_lib.criaEx(Texto(QStringLiteral("127.0.0.1")), 8080, 0, nullptr, nullptr, 0, nullptr, 0x80000000u));
        QVERIFY(m_lib.erro().contains(QStringLiteral("Opções desconhecidas")));
        if (m_tls) {
            SentinelaRemoteServer* empresa = m_lib.criaEx(Texto(QStringLiteral("127.0.0.1")), 8443, 1, nullptr, nullptr, 0,
                                                          Texto(arquivo("ac.pem")), 0);
            QVERIFY2(empresa, qPrintable(m_lib.erro()));
            m_lib.libera(empresa);
            QVERIFY(!m_lib.criaEx(Texto(QStringLiteral("127.0.0.1")), 8443, 1, nullptr, nullptr, 0,
                                  Texto(arquivo("servidor.key")), 0));
            QVERIFY(m_lib.erro().contains(QStringLiteral("nenhum certificado")));
        }
        // The proxy of a link: a URL, none (an empty text) or the environment's (null).
        SentinelaRemoteServer* link = m_lib.criaEx(Texto(QStringLiteral("servidor.empresa.com.br")), 8080, 0, nullptr, nullptr,
                                                   0, nullptr, 0);
        QVERIFY2(link, qPrintable(m_lib.erro()));
        QCOMPARE(m_lib.defineProxy(link, Texto(QStringLiteral("http://proxy.empresa.com.br:3128")), Texto(QStringLiteral("u")),
                                   Texto(QStringLiteral("s"))),
                 SentinelaBool(1));
        QCOMPARE(m_lib.defineProxy(link, Texto(QString()), nullptr, nullptr), SentinelaBool(1));
        QCOMPARE(m_lib.defineProxy(link, nullptr, nullptr, nullptr), SentinelaBool(1));
        QCOMPARE(m_lib.defineProxy(link, Texto(QStringLiteral("socks5://proxy:1080")), nullptr, nullptr), SentinelaBool(0));
        QVERIFY2(m_lib.erro().contains(QStringLiteral("só proxies HTTP")), qPrintable(m_lib.erro()));
        QCOMPARE(m_lib.defineProxy(nullptr, nullptr, nullptr, nullptr), SentinelaBool(0));
        QVERIFY(m_lib.erro().contains(QStringLiteral("nulo")));
        m_lib.libera(link);
        m_lib.libera(nullptr);
        QCOMPARE(m_lib.erro(), QString());  // every export clears the last error
        m_lib.liberaSC(nullptr);
        QCOMPARE(m_lib.erro(), QString());
    }

    // The link belongs to the thread that made it: from another thread the exports that would
    // use it fail with the reason and leave it alone; on its thread it works as before.
    void threadDaLigacao()
    {
        SentinelaRemoteServer* link = m_lib.cria(Texto(QStringLiteral("127.0.0.1")), 1, 0, nullptr, nullptr, 500);
        QVERIFY(link);
        SentinelaConexaoSC* proxy = m_lib.criaSC(link);
        QVERIFY(proxy);
        QStringList errors;
        SentinelaConexaoSC* madeThere = nullptr;
        std::thread other([&] {
            madeThere = m_lib.criaSC(link);
            errors << m_lib.erro();
            m_lib.abreConsulta(nullptr, nullptr, nullptr, Texto(QStringLiteral("DATASNAP")), link, proxy);
            errors << m_lib.erro();
            m_lib.liberaSC(proxy);
            errors << m_lib.erro();
            m_lib.libera(link);
            errors << m_lib.erro();
        });
        other.join();
        QCOMPARE(madeThere, nullptr);
        QCOMPARE(errors, (QStringList{QStringLiteral("A ligação com o servidor de aplicação só pode ser usada na thread que a criou"),
                                      QStringLiteral("A ligação com o servidor de aplicação só pode ser usada na thread que a criou"),
                                      QStringLiteral("A conexão com o servidor de aplicação (ConexaoSC) só pode ser usada na thread que a criou"),
                                      QStringLiteral("A ligação com o servidor de aplicação só pode ser usada na thread que a criou")}));
        // Neither was freed there: both are still good here.
        SentinelaConexaoSC* second = m_lib.criaSC(link);
        QVERIFY(second);
        m_lib.liberaSC(second);
        m_lib.liberaSC(proxy);
        m_lib.libera(link);
        QCOMPARE(m_lib.erro(), QString());
    }

    // A link whose thread has ended can be freed by any thread (nothing else could free it).
    void threadQueTerminou()
    {
        SentinelaRemoteServer* link = nullptr;
        SentinelaConexaoSC* proxy = nullptr;
        std::thread maker([&] {
            link = m_lib.cria(Texto(QStringLiteral("127.0.0.1")), 1, 0, nullptr, nullptr, 500);
            proxy = link ? m_lib.criaSC(link) : nullptr;
        });
        maker.join();
        QVERIFY(link && proxy);
        m_lib.liberaSC(proxy);
        QCOMPARE(m_lib.erro(), QString());
        m_lib.libera(link);
        QCOMPARE(m_lib.erro(), QString());
    }
};

QTEST_GUILESS_MAIN(TestLigacao)
#include "test_ligacao.moc"
