// What sentinela-host runs: sample runs recorded through the library's exports, as a host records
// them, and the live monitor opened on a log.

#include "HostCommands.h"

#include "LogLocation.h"
#include "SampleRuns.h"
#include "Terminal.h"

#include "ConfiguracaoMonitor.h"
#include "DbAccess.h"
#include "sentinela.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Cli)
};

}  // namespace

namespace Sentinela::Cli {

namespace {

void printRuns(QSqlDatabase& db, int firstRun)
{
    QSqlQuery runs(db);
    runs.prepare(QStringLiteral("select PROCESSO, MODULO, CONFIGURACAO, DESCRICAO, INICIO, FIM, STATUS "
                                "from ITC_LOG_PROCESSO where PROCESSO >= :primeiro order by PROCESSO"));
    runs.bindValue(QStringLiteral(":primeiro"), firstRun);
    runs.exec();
    QString text;
    while (runs.next()) {
        text += Texto::tr("Processo %1  %2 / %3 / %4  início %5  fim %6  status %7\n")
                    .arg(runs.value(0).toString(), runs.value(1).toString(), runs.value(2).toString(),
                         runs.value(3).toString(), runs.value(4).toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                         runs.value(5).isNull() ? QStringLiteral("-")
                                                : runs.value(5).toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                         runs.value(6).toString().trimmed());
        QSqlQuery occurrences(db);
        occurrences.prepare(QStringLiteral("select SEQUENCIA, TIPO, ENTRADA_SAIDA, DETALHADO, DESCRICAO "
                                           "from ITC_LOG_OCORRENCIA where PROCESSO = :p order by SEQUENCIA"));
        occurrences.bindValue(QStringLiteral(":p"), runs.value(0));
        occurrences.exec();
        while (occurrences.next())
            text += QStringLiteral("    %1 [%2 %3 %4] %5\n")
                        .arg(occurrences.value(0).toString(), occurrences.value(1).toString().trimmed(),
                             occurrences.value(2).toString().trimmed(), occurrences.value(3).toString().trimmed(),
                             occurrences.value(4).toString());
    }
    out(text);
}

// What both commands do first: the log opened (an SQLite file made when missing), its tables
// created when missing, and the three sample runs recorded `times` times through the library,
// pauseMs apart. Returns the first run's number (-1 when none was recorded).
int recordSamples(LogConnection& connection, int times, int pauseMs)
{
    ensureLogTables(connection);
    int firstRun = -1;
    for (int i = 0; i < times; ++i) {
        const int run = recordSampleRuns(connection.db(), pauseMs);
        if (firstRun < 0)
            firstRun = run;
    }
    return firstRun;
}

int sample(const ParsedArguments& args)
{
    const LogLocation location = parseLogLocation(args.positional.at(0));
    const int repeat = positiveInteger(args, QStringLiteral("repeat"), 1);
    const int intervalMs = args.has(QStringLiteral("interval"))
                               ? positiveInteger(args, QStringLiteral("interval"), 0, 3600 * 1000)
                               : 0;
    const bool quiet = args.has(QStringLiteral("quiet"));
    LogConnection connection(location, LogConnection::Access::CreateIfMissing);
    const int firstRun = recordSamples(connection, repeat, intervalMs);
    if (!quiet && firstRun > 0) {
        out(Texto::tr("Log de execução em %1:\n").arg(location.describe()));
        printRuns(connection.db(), firstRun);
    }
    return 0;
}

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
        throw Db::DbError(Texto::tr("o monitor ainda não abre logs %1; use um log SQLite ou Firebird")
                              .arg(location.kindName()));
    }
    values.campoDetalheEncontrado = true;
    try {
        gravaConfiguracaoMonitor(path, values);
    } catch (const std::exception& error) {
        throw Db::DbError(QStringLiteral("%1: %2").arg(path, errorMessage(error)));
    }
}

bool g_drawnOffScreen = false;

int monitor(const ParsedArguments& args)
{
    if (g_drawnOffScreen)
        err(Texto::tr("Sem display: o monitor será desenhado fora da tela e salvo como imagem.\n"));
    const LogLocation location =
        parseLogLocation(args.positional.isEmpty() ? QStringLiteral("sqlite:sentinela.db") : args.positional.at(0));
    const QString screenshot = args.value(QStringLiteral("screenshot"), QStringLiteral("monitor.png"));
    QString password;
    {
        LogConnection connection(location, LogConnection::Access::CreateIfMissing);
        password = connection.location().password;
        recordSamples(connection, args.has(QStringLiteral("no-sample")) ? 0 : 1, 0);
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
                out(Texto::tr("Monitor desenhado fora da tela e salvo em %1\n").arg(screenshot));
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

void setDrawnOffScreen(bool drawnOffScreen)
{
    g_drawnOffScreen = drawnOffScreen;
}

QHash<QString, Runner> hostRunners()
{
    return {{QStringLiteral("sample"), sample}, {QStringLiteral("monitor"), monitor}};
}

}  // namespace Sentinela::Cli
