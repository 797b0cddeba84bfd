// sentinela monitor [LOG] - sample runs recorded into the log, then the live monitor on it.

#include "Commands.h"
#include "LogLocation.h"
#include "SampleRuns.h"
#include "Terminal.h"

#include "ConfiguracaoMonitor.h"
#include "DbAccess.h"
#include "sentinela.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

namespace Sentinela::Cli {

namespace {

// The monitor reads its connection from the configuration document beside the program: point
// it at the log, keeping the user's interval and detail setting when a document exists.
void configureMonitor(const LogLocation& location, const QString& password)
{
    const QString path = caminhoConfiguracaoMonitor();
    QDir().mkpath(QFileInfo(path).absolutePath());
    ConfiguracaoMonitor values;
    values.intervalo = 5;
    try {
        if (QFileInfo::exists(path))
            if (const auto existing = leConfiguracaoMonitor(path))
                values = *existing;
    } catch (const std::exception&) {
        // An unreadable document is replaced by a fresh one.
    }
    switch (location.kind) {
    case LogDatabaseKind::Firebird:
        values.Tipo = QStringLiteral("Firebird");
        values.Host.clear();
        // fbclient's own form: host/port:database.
        values.DataBase = location.host + (location.port > 0 ? QLatin1Char('/') + QString::number(location.port)
                                                             : QString()) +
                          QLatin1Char(':') + location.database;
        values.UserName = location.user;
        values.Passwd = password;
        break;
    case LogDatabaseKind::SQLite:
        values.Tipo = QStringLiteral("SQLite");
        values.DataBase = QFileInfo(location.database).absoluteFilePath();
        break;
    default:
        throw Db::DbError(QStringLiteral("o monitor ainda não abre logs %1; use um log SQLite ou Firebird")
                              .arg(location.kindName()));
    }
    values.campoDetalheEncontrado = true;
    try {
        gravaConfiguracaoMonitor(path, values);
    } catch (const std::exception& error) {
        throw Db::DbError(QStringLiteral("%1: %2").arg(path, errorMessage(error)));
    }
}

int monitor(const ParsedArguments& args)
{
    const LogLocation location =
        parseLogLocation(args.positional.isEmpty() ? QStringLiteral("sqlite:sentinela.db") : args.positional.at(0));
    const QString screenshot = args.value(QStringLiteral("screenshot"), QStringLiteral("monitor.png"));
    QString password;
    {
        LogConnection connection(location, LogConnection::Access::CreateIfMissing);
        password = connection.location().password;
        ensureLogTables(connection);
        if (!args.has(QStringLiteral("no-sample")))
            recordSampleRuns(connection.db());
    }
    configureMonitor(location, password);

    QTimer grab;
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // No display: draw the monitor once it has refreshed, save it, and close it.
        grab.setSingleShot(true);
        QObject::connect(&grab, &QTimer::timeout, [&] {
            if (QWidget* window = QApplication::activeModalWidget()) {
                // The off-screen display is small; give the window the size of a desktop.
                window->showNormal();
                window->resize(1280, 720);
                QApplication::processEvents();
                window->grab().save(screenshot);
                out(QStringLiteral("Monitor desenhado fora da tela e salvo em %1\n").arg(screenshot));
                window->close();
            }
        });
        grab.start(2500);
    }
    ONDAbreMenu();
    const QString error = QString::fromUtf16(SentinelaUltimoErro());
    if (!error.isEmpty())
        throw Db::DbError(error);
    return 0;
}

}  // namespace

Command monitorCommand()
{
    CommandSyntax syntax;
    syntax.name = QStringLiteral("monitor");
    syntax.arguments = QStringLiteral("[LOG]");
    syntax.summary = QStringLiteral("grava execuções de exemplo e abre o monitor ao vivo sobre o LOG");
    syntax.description =
        QStringLiteral("O monitor lê sua conexão do documento Configuracoes/ConfigSentinela.monitor ao lado do "
                       "programa: o comando o aponta para o LOG (SQLite ou Firebird), mantendo o intervalo e o "
                       "detalhe já escolhidos. Sem LOG, sqlite:sentinela.db. Sem display, o monitor é desenhado "
                       "fora da tela e salvo como imagem.\n\n") +
        logNamingHelp();
    syntax.options = {
        {QStringLiteral("screenshot"), QStringLiteral("ARQUIVO.png"),
         QStringLiteral("onde salvar a imagem quando não há display (padrão monitor.png)")},
        {QStringLiteral("no-sample"), QString(), QStringLiteral("abre o monitor sem gravar execuções de exemplo")},
    };
    syntax.minPositional = 0;
    syntax.maxPositional = 1;
    Command command{syntax, monitor};
    command.needsWidgets = true;
    return command;
}

}  // namespace Sentinela::Cli
