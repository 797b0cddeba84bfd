// What sentinela-host runs: sample runs recorded through the library's exports, as a host records
// them, and the live monitor opened on a log. The monitor is opened by this program itself (the
// windows' libraries linked in, not the library's ONDAbreMenu), so that its settings document
// can be the user's rather than the one beside the program that the library keeps for hosts.

#include "HostCommands.h"

#include "LogChecks.h"
#include "LogLocation.h"
#include "SampleRuns.h"
#include "Terminal.h"

#include "ConfiguracaoMonitor.h"
#include "DbAccess.h"
#include "MonitorEntry.h"
#include "monitor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QSqlQuery>
#include <QStandardPaths>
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

// Records the three sample runs `times` times through the library, pauseMs apart. Returns the
// first run's number (-1 when none was recorded).
int recordSamples(LogConnection& connection, int times, int pauseMs)
{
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
    const std::unique_ptr<LogConnection> connection = openLog(location, LogConnection::Access::CreateIfMissing);
    createLogTablesIfMissing(*connection);
    const int firstRun = recordSamples(*connection, repeat, intervalMs);
    if (!quiet && firstRun > 0) {
        out(Texto::tr("Log de execução em %1:\n").arg(location.describe()));
        printRuns(connection->db(), firstRun);
    }
    return 0;
}

// The command's monitor keeps its document in the user's configuration folder, one per user:
// the folder of an installed program is no user's to write, nor to share.
QString defaultConfigurationPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/sentinela/ConfigSentinela.monitor");
}

// The document as the monitor will read it, pointed at the log: the user's interval and detail
// setting kept when a document is there. Throws Db::DbError when the kind has no place in it.
ConfiguracaoMonitor monitorSettings(const QString& path, const LogLocation& location, const QString& password)
{
    ConfiguracaoMonitor values;
    values.intervalo = 5;
    try {
        if (QFileInfo::exists(path))
            if (const auto existing = leConfiguracaoMonitor(path))
                values = *existing;
    } catch (const std::exception&) {
        // An unreadable document is replaced by a fresh one.
    }
    values.Host.clear();
    values.UserName.clear();
    values.Passwd.clear();
    switch (location.kind) {
    case LogDatabaseKind::Firebird:
        values.Tipo = QStringLiteral("Firebird");
        // fbclient's own form: host/port:database.
        values.DataBase = location.host + (location.port > 0 ? QLatin1Char('/') + QString::number(location.port)
                                                             : QString()) +
                          QLatin1Char(':') + location.database;
        values.UserName = location.user;
        values.Passwd = password;
        break;
    case LogDatabaseKind::PostgreSQL:
        // The connection dialog's form: "servidor", "servidor:porta", "[IPv6]:porta".
        values.Tipo = QStringLiteral("PostgreSQL");
        values.Host = location.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + location.host + QLatin1Char(']')
                                                                : location.host;
        if (location.port > 0)
            values.Host += QLatin1Char(':') + QString::number(location.port);
        values.DataBase = location.database;
        values.UserName = location.user;
        values.Passwd = password;
        break;
    case LogDatabaseKind::SQLite:
        values.Tipo = QStringLiteral("SQLite");
        values.DataBase = QFileInfo(location.database).absoluteFilePath();
        break;
    default:
        throw Db::DbError(Texto::tr("o monitor não abre logs %1").arg(location.kindName()));
    }
    values.campoDetalheEncontrado = true;
    return values;
}

void writeMonitorSettings(const QString& path, const ConfiguracaoMonitor& values)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        gravaConfiguracaoMonitor(path, values);
    } catch (const std::exception& error) {
        throw Db::DbError(Texto::tr("não foi possível gravar o documento de configuração %1: %2")
                              .arg(path, errorMessage(error)));
    }
}

bool g_drawnOffScreen = false;

// Without a display: the monitor is saved as a picture once it has painted itself (its first
// refresh is done by then: the window makes it before it is shown), then closed. A message box
// the window opens meanwhile (its refresh failed) would wait for a click nobody gives: its text
// goes to the standard error and the box is closed.
class OffScreenPicture : public QObject {
public:
    explicit OffScreenPicture(QString path) : m_path(std::move(path)) { qApp->installEventFilter(this); }
    ~OffScreenPicture() override { qApp->removeEventFilter(this); }

    const QStringList& messages() const { return m_messages; }
    bool saved() const { return m_saved; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                m_messages << box->text().simplified();
                err(Texto::tr("sentinela monitor: a janela avisou: %1\n").arg(box->text().simplified()));
                QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
            }
        } else if (event->type() == QEvent::Paint && !m_taken) {
            if (auto* window = qobject_cast<TfrmMonitor*>(watched)) {
                m_taken = true;
                QPointer<TfrmMonitor> monitor(window);
                QTimer::singleShot(0, window, [this, monitor] {
                    if (monitor)
                        take(*monitor);
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void take(TfrmMonitor& window)
    {
        // The off-screen display is small; give the window the size of a desktop.
        window.showNormal();
        window.resize(1280, 720);
        QApplication::processEvents();
        m_saved = window.grab().save(m_path);
        if (m_saved)
            out(Texto::tr("Monitor desenhado fora da tela e salvo em %1\n").arg(m_path));
        window.close();
    }

    QString m_path;
    QStringList m_messages;
    bool m_taken = false;
    bool m_saved = false;
};

int monitor(const ParsedArguments& args)
{
    if (args.has(QStringLiteral("sample")) && args.has(QStringLiteral("no-sample")))
        throw UsageError(Texto::tr("--sample e --no-sample se excluem"));
    if (g_drawnOffScreen)
        err(Texto::tr("Sem display: o monitor será desenhado fora da tela e salvo como imagem.\n"));
    const LogLocation location =
        parseLogLocation(args.positional.isEmpty() ? QStringLiteral("sqlite:sentinela.db") : args.positional.at(0));
    const bool offScreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    const QString screenshot = args.value(QStringLiteral("screenshot"), QStringLiteral("monitor.png"));
    const QString configuration =
        args.has(QStringLiteral("config")) ? args.value(QStringLiteral("config")) : defaultConfigurationPath();

    // Everything the command can refuse, before anything is written: the picture's and the
    // document's places, the log and its tables.
    if (offScreen)
        checkCanWrite(screenshot, Texto::tr("a imagem do monitor"));
    checkCanWrite(configuration, Texto::tr("o documento de configuração do monitor"));
    const bool newFile = location.kind == LogDatabaseKind::SQLite && !QFileInfo::exists(location.database);
    const bool samples = !args.has(QStringLiteral("no-sample")) && (newFile || args.has(QStringLiteral("sample")));
    {
        const std::unique_ptr<LogConnection> connection =
            openLog(location, newFile ? LogConnection::Access::CreateIfMissing : LogConnection::Access::ReadWrite);
        const QStringList present = presentLogTables(*connection);
        const bool complete = present.size() == logTableNames().size();
        if (!complete) {
            // Tables are made only in a log the command has just created, or when asked for
            // sample runs; never beside some that are there already.
            if (!present.isEmpty() || (!newFile && !args.has(QStringLiteral("sample"))))
                requireLog(*connection);
            if (!newFile && location.kind == LogDatabaseKind::SQLite && !isSqliteDatabase(location.database))
                requireLog(*connection);
        }
        writeMonitorSettings(configuration, monitorSettings(configuration, location, connection->location().password));
        if (!complete)
            createLogTablesIfMissing(*connection);
        if (samples)
            recordSamples(*connection, 1, 0);
    }

    defineCaminhoConfiguracaoMonitor(configuration);
    std::unique_ptr<OffScreenPicture> picture;
    if (offScreen)
        picture = std::make_unique<OffScreenPicture>(screenshot);
    abreMonitor();
    if (picture) {
        if (!picture->messages().isEmpty())
            throw Db::DbError(Texto::tr("o monitor não se abriu como devia: %1").arg(picture->messages().join(QStringLiteral("; "))));
        if (!picture->saved())
            throw Db::DbError(Texto::tr("não foi possível salvar a imagem do monitor em %1").arg(screenshot));
    }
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
