// sentinela tail LOG - follows a log in a terminal, as tail -f follows a file.

#include "Commands.h"
#include "LogLocation.h"
#include "Terminal.h"

#include "DbAccess.h"
#include "LogFollower.h"
#include "TailLines.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Cli)
};

}  // namespace

namespace Sentinela::Cli {

namespace {

int g_signalSocket[2] = {-1, -1};
// Set by the signal handler, read by the main thread and by the one of KeepWhileConnecting.
std::atomic<bool> g_quitAsked{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets it");

extern "C" void signalToSocket(int signal)
{
    // The signal is the system's again, so that a second one ends the program at once. Set
    // here rather than left to SA_RESETHAND: a client library may have put a handler of its own
    // in front of this one, which calls this one in turn (the Firebird client does as it starts
    // to connect), and then the system never resets anything.
    struct sigaction system {};
    system.sa_handler = SIG_DFL;
    sigemptyset(&system.sa_mask);
    sigaction(signal, &system, nullptr);
    if (g_quitAsked) {
        // Called again all the same (a library's handler came back in front): this is the
        // second one. Delivered as soon as the handler returns.
        raise(signal);
        return;
    }
    g_quitAsked = true;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalSocket[0], &byte, 1);
}

// Ctrl-C and TERM become a quit of the event loop: the signal handler only writes a byte to a
// socket, and the loop reads it (the way Qt's documentation handles Unix signals). The quit
// comes after the poll (or the connect) in progress; a second Ctrl-C does not wait for it. Made
// before the log is opened, so that a Ctrl-C while it still is ends the command as cleanly as a
// later one (quitAsked() says so before the loop runs).
class QuitOnSignal {
public:
    QuitOnSignal()
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalSocket) != 0)
            throw Db::DbError(Texto::tr("não foi possível preparar o Ctrl-C"));
        m_notifier = std::make_unique<QSocketNotifier>(g_signalSocket[1], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [] {
            char byte = 0;
            [[maybe_unused]] const ssize_t read = ::read(g_signalSocket[1], &byte, 1);
            QCoreApplication::quit();
        });
        g_quitAsked = false;
        sigaction(SIGINT, &action(), &m_previousInt);
        sigaction(SIGTERM, &action(), &m_previousTerm);
    }
    // Takes Ctrl-C and TERM back after a database client library took them over. Firebird's
    // client installs handlers of its own when it first connects (calling this one's after
    // them), which shut every attachment down on a Ctrl-C: the poll under way would then fail
    // ("connection shutdown") and the command end with an error instead of cleanly. After the
    // first Ctrl-C it leaves the default in place, so that a second one still ends the program
    // at once.
    void takeBack() const
    {
        if (quitAsked())
            return;
        sigaction(SIGINT, &action(), nullptr);
        sigaction(SIGTERM, &action(), nullptr);
    }
    ~QuitOnSignal()
    {
        sigaction(SIGINT, &m_previousInt, nullptr);
        sigaction(SIGTERM, &m_previousTerm, nullptr);
        m_notifier.reset();
        ::close(g_signalSocket[0]);
        ::close(g_signalSocket[1]);
        g_signalSocket[0] = g_signalSocket[1] = -1;
    }
    QuitOnSignal(const QuitOnSignal&) = delete;
    QuitOnSignal& operator=(const QuitOnSignal&) = delete;

    bool quitAsked() const { return g_quitAsked; }

    // While the log is first opened: handlers that a client library puts on Ctrl-C and TERM as
    // it starts to connect are taken off again within milliseconds (a thread of its own looks),
    // so that they do not run in front of this one. On a Ctrl-C, the Firebird client's starts
    // shutting every attachment down, and spins on a processor until the connect in progress
    // ends. takeBack() afterwards still covers a Ctrl-C that came in between.
    class KeepWhileConnecting {
    public:
        KeepWhileConnecting() : m_thread([this] { keep(); }) {}
        ~KeepWhileConnecting()
        {
            {
                const std::lock_guard lock(m_mutex);
                m_done = true;
            }
            m_wake.notify_all();
            m_thread.join();
        }
        KeepWhileConnecting(const KeepWhileConnecting&) = delete;
        KeepWhileConnecting& operator=(const KeepWhileConnecting&) = delete;

    private:
        void keep()
        {
            std::unique_lock lock(m_mutex);
            while (!m_wake.wait_for(lock, std::chrono::milliseconds(5), [this] { return m_done; })) {
                for (const int signal : {SIGINT, SIGTERM}) {
                    struct sigaction current {};
                    if (!g_quitAsked && sigaction(signal, nullptr, &current) == 0 &&
                        current.sa_handler != signalToSocket)
                        sigaction(signal, &action(), nullptr);
                }
            }
        }

        std::mutex m_mutex;
        std::condition_variable m_wake;
        bool m_done = false;
        std::thread m_thread;  // last: starts once the rest is in place
    };

private:
    static const struct sigaction& action()
    {
        static const struct sigaction handler = [] {
            struct sigaction a {};
            a.sa_handler = signalToSocket;
            sigemptyset(&a.sa_mask);
            // The handler itself puts the default back: a second Ctrl-C ends the program at
            // once (a poll may be waiting on a frozen server).
            a.sa_flags = SA_RESTART;
            return a;
        }();
        return handler;
    }

    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_previousInt {};
    struct sigaction m_previousTerm {};
};

QStringList kindCodes(const ParsedArguments& args)
{
    QStringList codes;
    for (const QString& value : args.values(QStringLiteral("kind"))) {
        for (const QString& part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString word = part.trimmed().toUpper();
            QString code;
            if (word == QLatin1String("E") || word == QLatin1String("ERRO"))
                code = QStringLiteral("E");
            else if (word == QLatin1String("N") || word == QLatin1String("NORMAL"))
                code = QStringLiteral("N");
            else if (word == QLatin1String("S") || word == QLatin1String("SQL"))
                code = QStringLiteral("S");
            else if (word == QLatin1String("X") || word == QLatin1String("XML"))
                code = QStringLiteral("X");
            else
                throw UsageError(Texto::tr("a opção --kind espera E (Erro), N (Normal), S (SQL) ou X (XML), "
                                           "não '%1'")
                                     .arg(part));
            if (!codes.contains(code))
                codes << code;
        }
    }
    return codes;
}

bool useColor(const ParsedArguments& args)
{
    const QString mode = args.value(QStringLiteral("color"), QStringLiteral("auto"));
    if (mode == QLatin1String("always"))
        return true;
    if (mode == QLatin1String("never"))
        return false;
    if (mode != QLatin1String("auto"))
        throw UsageError(Texto::tr("a opção --color espera auto, always ou never, não '%1'").arg(mode));
    return isTerminal(stdout) && qEnvironmentVariableIsEmpty("NO_COLOR");
}

// Rows a host wrote in a new SQLite file of the log before tail saw the file: how far before the
// last good read of the old file they are looked for (the hosts' clocks and tail's may differ a
// little).
constexpr int kNewFileMarginSeconds = 60;

class Tail {
public:
    Tail(LogConnection& connection, const QuitOnSignal& quitOnSignal, const Follow::FollowOptions& options,
         bool summary, bool color)
        : m_connection(connection), m_quitOnSignal(quitOnSignal), m_follower(connection.db(), options),
          m_summary(summary), m_color(color)
    {
    }

    void start()
    {
        print(m_follower.start());
        m_lastRead = QDateTime::currentDateTime();
    }

    // One poll; a failing log is reported once, and the connection opened again on the next
    // tick, the follower picking up where it was. An SQLite file that was deleted or replaced
    // is let go of, said once, and the log at its path followed anew as soon as there is one.
    void tick()
    {
        // A Ctrl-C during the tick before (a connect that took its time) ends it before a
        // timer's tick that was waiting meanwhile starts another one.
        if (m_quitOnSignal.quitAsked()) {
            QCoreApplication::quit();
            return;
        }
        if (m_fileLost) {
            followNewFile();
            return;
        }
        try {
            if (m_failing)
                reconnect();
            print(m_follower.poll());
            m_lastRead = QDateTime::currentDateTime();
            if (m_failing) {
                err(Texto::tr("sentinela tail: log acessível de novo\n"));
                m_failing = false;
            }
        } catch (const Follow::LogFileLost& lost) {
            loseFile(lost);
        } catch (const Db::DbError& error) {
            if (!m_failing)
                err(Texto::tr("sentinela tail: falha ao ler o log (tentando de novo): %1\n")
                        .arg(error.message().simplified()));
            m_failing = true;
        }
    }

private:
    // Qt removes the old connection as it opens the new one: the follower's copy goes first.
    void reconnect()
    {
        m_follower.setDatabase(QSqlDatabase());
        m_connection.reopen();
        m_quitOnSignal.takeBack();
        m_follower.setDatabase(m_connection.db());
    }

    void disconnect()
    {
        m_follower.setDatabase(QSqlDatabase());
        m_connection.close();
    }

    // The follower's file is gone from its path: the connection to it is closed (nothing more
    // is read from it, and its space is given back), and the path looked at again.
    void loseFile(const Follow::LogFileLost& lost)
    {
        disconnect();
        m_fileLost = true;
        m_failing = false;
        if (lost.missing())
            sayMissing();
        else
            followNewFile();
    }

    void sayMissing()
    {
        if (!m_saidMissing)
            err(Texto::tr("sentinela tail: o arquivo do log sumiu: %1 (esperando um novo)\n")
                    .arg(m_connection.location().database));
        m_saidMissing = true;
    }

    // A log at the path again: followed from its rows of the last moments (those a host wrote
    // there before it was seen), as a new log.
    void followNewFile()
    {
        const QString path = m_connection.location().database;
        QString notALog;
        try {
            m_connection.reopen();
            if (!m_connection.hasLogTables())
                notALog = Texto::tr("não tem as tabelas do log");
        } catch (const Db::DbError& error) {
            notALog = error.message().simplified();
        }
        if (!notALog.isEmpty()) {
            disconnect();
            if (!QFileInfo::exists(path)) {
                sayMissing();
            } else if (!m_saidNotALog) {
                err(Texto::tr("sentinela tail: o arquivo em %1 não é um log (%2); esperando um log nesse caminho\n")
                        .arg(path, notALog));
                m_saidNotALog = true;
            }
            return;
        }
        try {
            m_follower.setDatabase(m_connection.db());
            print(m_follower.start(m_lastRead.addSecs(-kNewFileMarginSeconds)));
        } catch (const Db::DbError&) {
            // Replaced again meanwhile, or busy being written: looked at again on the next tick.
            disconnect();
            return;
        }
        m_lastRead = QDateTime::currentDateTime();
        m_fileLost = m_saidMissing = m_saidNotALog = false;
        err(Texto::tr("sentinela tail: acompanhando o novo arquivo do log %1\n").arg(path));
    }

    void print(const Follow::FollowUpdate& update)
    {
        QString text;
        if (m_summary) {
            // Starts and ends in the order they happened.
            QList<QPair<QDateTime, QString>> lines;
            for (const Follow::RunInfo& run : update.started)
                lines.append({run.start, Follow::startLine(run, m_color)});
            for (const Follow::RunInfo& run : update.ended)
                lines.append({run.end, Follow::endLine(run, m_color)});
            std::stable_sort(lines.begin(), lines.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& line : lines)
                text += line.second + QLatin1Char('\n');
        } else {
            for (const Follow::Occurrence& o : update.occurrences)
                text += Follow::occurrenceLine(m_follower.runInfo(o.run), o, m_color) + QLatin1Char('\n');
        }
        if (!text.isEmpty())
            out(text);
    }

    LogConnection& m_connection;
    const QuitOnSignal& m_quitOnSignal;
    Follow::LogFollower m_follower;
    bool m_summary;
    bool m_color;
    bool m_failing = false;
    QDateTime m_lastRead;       // the last poll that read the log well
    bool m_fileLost = false;    // the SQLite file followed is gone; waiting for a log at its path
    bool m_saidMissing = false;
    bool m_saidNotALog = false;
};

int tail(const ParsedArguments& args)
{
    Follow::FollowOptions options;
    options.modules = args.values(QStringLiteral("module"));
    options.processes = args.values(QStringLiteral("process"));
    options.kinds = kindCodes(args);
    options.sinceMinutes = positiveInteger(args, QStringLiteral("since"), 0, 60 * 24 * 366);
    const bool summary = args.has(QStringLiteral("summary"));
    options.occurrences = !summary;
    if (summary && !options.kinds.isEmpty())
        throw UsageError(Texto::tr("--kind filtra ocorrências, e --summary não mostra ocorrências"));
    const int intervalMs = positiveInteger(args, QStringLiteral("interval"), 1000, 3600 * 1000);
    const bool color = useColor(args);
    LogLocation location = parseLogLocation(args.positional.at(0));
    // The password is asked for before Ctrl-C is taken over: at its prompt a Ctrl-C ends the
    // command at once, as anywhere else.
    if (location.kind != LogDatabaseKind::SQLite && !location.passwordInName) {
        location.password = resolvePassword(location);
        location.passwordInName = true;
    }

    const QuitOnSignal quitOnSignal;
    std::unique_ptr<LogConnection> opened;
    try {
        // A client library installs its handlers once, as it first connects.
        std::optional<QuitOnSignal::KeepWhileConnecting> keep;
        if (location.kind != LogDatabaseKind::SQLite)
            keep.emplace();
        opened = std::make_unique<LogConnection>(location, LogConnection::Access::ReadOnly);
        opened->requireLogTables();
    } catch (const Db::DbError&) {
        // Asked to stop while the log was being opened: that it could not be is no news.
        if (quitOnSignal.quitAsked())
            return 0;
        throw;
    }
    LogConnection& connection = *opened;
    quitOnSignal.takeBack();
    if (quitOnSignal.quitAsked())
        return 0;
    Tail follower(connection, quitOnSignal, options, summary, color);
    follower.start();
    if (quitOnSignal.quitAsked())
        return 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { follower.tick(); });
    timer.start(intervalMs);
    QCoreApplication::exec();
    return 0;
}

}  // namespace

Command tailCommand()
{
    CommandSyntax syntax;
    syntax.name = QStringLiteral("tail");
    syntax.arguments = QStringLiteral("LOG");
    syntax.summary = Texto::tr("acompanha o LOG no terminal: mostra as ocorrências à medida que são gravadas");
    syntax.description = Texto::tr(
        "Uma linha por ocorrência nova: data e hora, módulo, execução, sequência, tipo e mensagem; os erros em "
        "vermelho quando a saída é um terminal. Com --summary, uma linha por execução quando começa e outra quando "
        "termina, com a situação e a duração. Cada leitura busca só o que é novo desde a anterior, pelos índices, "
        "por maior que seja o log; execuções antigas ainda em andamento continuam sendo acompanhadas. Se o banco "
        "cair, o comando avisa e continua tentando, sem perder o ponto onde estava. Se o arquivo de um log SQLite "
        "for apagado ou trocado por outro, o comando avisa e acompanha o log que aparecer no mesmo caminho. "
        "Ctrl-C termina (saída 0), "
        "também enquanto o log ainda está sendo aberto; um segundo Ctrl-C não espera a leitura (nem a conexão) em "
        "andamento e termina na hora (saída 130).\n\n") +
        logNamingHelp();
    syntax.options = {
        {QStringLiteral("module"), Texto::tr("MÓDULO"), Texto::tr("só as execuções deste módulo"), true},
        {QStringLiteral("process"), Texto::tr("PROCESSO"),
         Texto::tr("só as execuções deste processo (a descrição da execução)"), true},
        {QStringLiteral("kind"), Texto::tr("TIPO"),
         Texto::tr("só ocorrências deste tipo: E (Erro), N (Normal), S (SQL), X (XML); aceita E,S"), true},
        {QStringLiteral("since"), Texto::tr("MINUTOS"),
         Texto::tr("mostra primeiro o que foi gravado nos últimos MINUTOS")},
        {QStringLiteral("summary"), QString(), Texto::tr("uma linha por execução, no início e no fim")},
        {QStringLiteral("interval"), QStringLiteral("MS"), Texto::tr("intervalo entre as leituras (padrão 1000)")},
        {QStringLiteral("color"), Texto::tr("QUANDO"),
         Texto::tr("erros em vermelho: auto (num terminal, sem NO_COLOR), always ou never")},
    };
    syntax.minPositional = syntax.maxPositional = 1;
    return {syntax, tail};
}

}  // namespace Sentinela::Cli
