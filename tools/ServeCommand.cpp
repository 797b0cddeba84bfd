// sentinela serve LOG - the log in a browser: the live monitor, a run's page, the search and
// charts, a JSON API and metrics (web/WebServer.h).

#include "Commands.h"
#include "QuitOnSignals.h"
#include "LogLocation.h"
#include "Terminal.h"

#include "DbAccess.h"
#include "LogLink.h"
#include "WebServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslKey>

#include <csignal>
#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace Sentinela::Cli {

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Cli)
};

}  // namespace

namespace {

// One connection of a server thread, opened by the log's name.
class NamedLogLink : public Web::LogLink {
public:
    // Each link owns a connection of its own, since Qt allows a QSqlDatabase to be used only in
    // the thread that created it.
    explicit NamedLogLink(const LogLocation& location) : m_connection(location, LogConnection::Access::ReadOnly) {}
    QSqlDatabase database() override { return m_connection.db(); }
    void reopen() override { m_connection.reopen(); }

private:
    LogConnection m_connection;
};

// "ENDEREÇO:PORTA": an IPv4 address, an IPv6 one in brackets, or localhost.
void parseListen(const QString& text, QHostAddress* address, quint16* port)
{
    // Builds the error without throwing it, so that each check below reads as "throw wrong()" and
    // quotes the whole option as typed.
    const auto wrong = [&] {
        return UsageError(Texto::tr("a opção --listen espera ENDEREÇO:PORTA (127.0.0.1:8080, [::1]:8080, "
                                         "0.0.0.0:8080), não '%1'")
                              .arg(text));
    };
    // The last colon, because an IPv6 address has colons itself: "[::1]:8080" splits into "[::1]"
    // and "8080".
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    // Covers both a text with no colon (-1) and an empty host, as in ":8080" (0).
    if (colon <= 0)
        throw wrong();
    QString host = text.left(colon);
    const QString portText = text.mid(colon + 1);
    bool ok = false;
    const uint number = portText.toUInt(&ok);
    // The upper limit keeps the later cast to quint16 from cutting the number. Port 0 passes: it
    // asks for a free port.
    if (!ok || number > 65535 || portText.isEmpty())
        throw wrong();
    // Without brackets an IPv6 address is ambiguous: "::1:8080" could be an address alone or one
    // with a port, so a colon left in the host is refused.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    else if (host.contains(QLatin1Char(':')))
        throw wrong();
    // setAddress() only parses numeric addresses and looks no name up, so this one name is
    // translated by hand, to the IPv4 loopback.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("127.0.0.1");
    if (!address->setAddress(host))
        throw wrong();
    *port = quint16(number);
}

// Builds the server's TLS settings from two PEM files; whatever cannot be used in them ends as a
// UsageError before the log is opened.
QSslConfiguration tlsOf(const QString& certificatePath, const QString& keyPath)
{
    // Reads every certificate in the file, in order; the server's own has to come first, with the
    // intermediate ones after it. A missing file also gives an empty list, hence the same error.
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certificatePath, QSsl::Pem);
    if (chain.isEmpty())
        throw UsageError(Texto::tr("não há certificado PEM em %1").arg(certificatePath));
    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        throw UsageError(Texto::tr("não foi possível ler a chave %1: %2").arg(keyPath, keyFile.errorString()));
    const QByteArray keyBytes = keyFile.readAll();
    QSslKey key;
    // QSslKey has to be told the algorithm, so each is tried until one parses: an EC key gives a
    // null key as RSA, then succeeds as EC, and DSA is not tried.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        key = QSslKey(keyBytes, algorithm, QSsl::Pem);
        if (!key.isNull())
            break;
    }
    // No passphrase is given above, so an encrypted key ends up here as well.
    if (key.isNull())
        throw UsageError(Texto::tr("não há chave privada PEM sem senha em %1").arg(keyPath));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    // Browsers are not asked for a certificate of their own; clients are told apart by the access
    // tokens.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    return tls;
}

// Checks the options first, then the log, and only then starts listening, so that a mistake in the
// command line is reported before a password is asked for or a connection opened.
int serve(const ParsedArguments& args)
{
    Web::ServeOptions options;
    parseListen(args.value(QStringLiteral("listen"), QStringLiteral("127.0.0.1:8080")), &options.address, &options.port);
    options.intervalMs = positiveInteger(args, QStringLiteral("interval"), 1000, 60000);
    // The lower limit is checked apart, as positiveInteger() is given only the default and the
    // maximum: 50 is refused here, 100 is accepted.
    if (options.intervalMs < 100)
        throw UsageError(Texto::tr("a opção --interval espera de 100 a 60000 milissegundos"));
    options.readers = positiveInteger(args, QStringLiteral("readers"), 4, 64);
    if (args.has(QStringLiteral("tokens"))) {
        // A UsageError goes on unchanged; another Error becomes one with the same message, so a
        // problem with the token file is reported as a wrong option.
        try {
            options.tokens = Web::AccessTokens::fromFile(args.value(QStringLiteral("tokens")));
        } catch (const UsageError&) {
            throw;
        } catch (const Error& error) {
            throw UsageError(error.message());
        }
    }
    if (!Web::isLoopback(options.address) && options.tokens.isEmpty())
        throw UsageError(Texto::tr("escutar em %1, fora da própria máquina, exige --tokens ARQUIVO (os tokens de "
                                        "acesso); sem eles só em 127.0.0.1 ou [::1]")
                             .arg(options.address.toString()));
    // Differs exactly when one of the two was given without the other.
    if (args.has(QStringLiteral("cert")) != args.has(QStringLiteral("key")))
        throw UsageError(Texto::tr("--cert e --key vêm juntas"));
    if (args.has(QStringLiteral("cert")))
        options.tls = tlsOf(args.value(QStringLiteral("cert")), args.value(QStringLiteral("key")));

    LogLocation location = parseLogLocation(args.positional.at(0));
    // The password once, here: the server's threads open their links without a terminal.
    if (location.kind != LogDatabaseKind::SQLite && !location.passwordInName) {
        // Has to be done before the server is made, as its factory keeps a copy of the location,
        // password included.
        location.password = resolvePassword(location);
        location.passwordInName = true;
    }
    {
        // The block closes this connection before the server starts; a log that cannot be opened
        // or lacks its tables ends the command before a port is taken.
        LogConnection check(location, LogConnection::Access::ReadOnly);
        check.requireLogTables();
    }

    // Made after the password prompt, so that the prompt runs without it, and declared before the
    // server, so that it is destroyed after it.
    const QuitOnSignals quitOnSignals;
    // The location is captured by value: each call opens a separate connection from the factory's
    // own copy.
    Web::WebServer server([location] { return std::make_unique<NamedLogLink>(location); }, options);
    quint16 port = 0;
    try {
        // The port really in use, which differs from options.port when that is 0; the address
        // printed below needs this one.
        port = server.start();
    } catch (const Error& error) {
        throw Db::DbError(error.message());
    }
    // The brackets taken off by parseListen() go back on, since a URL needs them: "::1" is shown
    // as "[::1]".
    const QString host = options.address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + options.address.toString() + QLatin1Char(']')
                             : options.address.toString();
    // Alone on standard output, so that a script can read the address from the first line, even
    // with a port picked by the system; the message for people goes to standard error.
    out(QStringLiteral("%1://%2:%3/\n").arg(options.tls ? QStringLiteral("https") : QStringLiteral("http"), host).arg(port));
    err(Texto::tr("sentinela serve: servindo %1 em %2:%3 (Ctrl-C termina)\n")
            .arg(location.describe(), host)
            .arg(port));
    // Blocks until the event loop is asked to quit; the loop's own result is not used, so an
    // ordinary stop returns 0.
    QCoreApplication::exec();
    return 0;
}

}  // namespace

Command serveCommand()
{
    CommandSyntax syntax;
    syntax.name = QStringLiteral("serve");
    syntax.arguments = QStringLiteral("LOG");
    syntax.summary = Texto::tr("serve o LOG num navegador: monitor ao vivo, execuções, pesquisa, gráficos, API e métricas");
    syntax.description = Texto::tr(
        "Uma página (sem nada buscado fora daqui) com o monitor ao vivo como a janela o mostra - forma completa e "
        "resumida, os filtros de módulo, processo e configuração, os últimos minutos e registros -, atualizado pelo "
        "que é novo no log, sem recarregar; a página de uma execução com suas ocorrências, os comandos SQL inteiros e "
        "os XML indentados; a pesquisa de logs anteriores com os filtros da janela de pesquisa e o CSV do que ela "
        "mostra; e gráficos do dia e das durações de uma configuração. Também uma API JSON em /api/ (descrita em "
        "/api/openapi.json) e as métricas em /metrics, no formato do Prometheus.\n"
        "Só lê o log. Um único acompanhamento do log serve todas as páginas abertas. Sem --listen, escuta em "
        "127.0.0.1:8080, só para a própria máquina; em qualquer outro endereço, exige --tokens: um arquivo com um "
        "token por linha (pelo menos 16 caracteres), que os clientes mandam como 'Authorization: Bearer TOKEN'. Com "
        "--cert e --key (PEM), HTTPS. A primeira linha da saída padrão é o endereço servido. Ctrl-C termina.\n\n") +
        logNamingHelp();
    syntax.options = {
        {QStringLiteral("listen"), Texto::tr("ENDEREÇO:PORTA"),
         Texto::tr("onde escutar (padrão 127.0.0.1:8080; porta 0: uma livre)")},
        {QStringLiteral("tokens"), Texto::tr("ARQUIVO"), Texto::tr("os tokens de acesso, um por linha")},
        {QStringLiteral("cert"), Texto::tr("ARQUIVO"), Texto::tr("o certificado (PEM) do HTTPS")},
        {QStringLiteral("key"), Texto::tr("ARQUIVO"), Texto::tr("a chave privada (PEM, sem senha) do certificado")},
        {QStringLiteral("interval"), QStringLiteral("MS"),
         Texto::tr("intervalo entre as leituras do que é novo (padrão 1000)")},
        {QStringLiteral("readers"), QStringLiteral("N"), Texto::tr("conexões de leitura para as páginas (padrão 4)")},
    };
    syntax.minPositional = syntax.maxPositional = 1;
    return {syntax, serve};
}

}  // namespace Sentinela::Cli
