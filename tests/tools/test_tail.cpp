// `sentinela tail` as a user runs it beside host processes that record: the lines it prints,
// colours, the summary, filters, Ctrl-C, and a database server that goes away and comes back.

#include "LogBuilder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ToolsTest;

namespace {

// A running `sentinela tail`, read line by line.
class TailProcess {
public:
    // The environment and the input are set before start() because QProcess applies them when it
    // launches the program. Input comes from the null device, so the command cannot read the
    // test's own. start() does not wait: call started() before relying on the process.
    TailProcess(const QStringList& arguments, const QProcessEnvironment& env)
    {
        m_process.setProcessEnvironment(env);
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral(SENTINELA_COMMAND), QStringList{QStringLiteral("tail")} + arguments);
    }
    // A failed QVERIFY returns from the test at once, so the destructor has to end a tail that is
    // still running. It waits after the kill because QProcess must not be destroyed with its
    // process alive.
    ~TailProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    bool started() { return m_process.waitForStarted(30000); }

    // Reads until the output holds `count` lines (or the deadline passes); every line so far.
    QStringList waitForLines(int count, int timeoutMs = 90000)
    {
        QDeadlineTimer deadline(timeoutMs);
        // Ends when there are enough lines, when the time is up or when the process is gone. The
        // result can therefore be shorter than asked, or longer when several lines arrive
        // together, so callers compare the size themselves.
        while (m_lines.size() < count && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
            // Waits in slices of at most 500 ms so the loop can look at the process state again:
            // with 80000 ms left it waits 500, with 120 left it waits 120. The lower bound of 1
            // keeps the argument positive when the time runs out in between.
            m_process.waitForReadyRead(int(std::max<qint64>(1, std::min<qint64>(deadline.remainingTime(), 500))));
            readLines();
        }
        // Picks up what arrived just before the process ended, when the loop above is left or not
        // entered at all.
        readLines();
        return m_lines;
    }

    // Waits until the standard error says something containing the text.
    bool waitForError(const QString& text, int timeoutMs = 90000)
    {
        QDeadlineTimer deadline(timeoutMs);
        // m_errors accumulates, so a text that was read earlier is found at once, without waiting.
        // For the same reason tests count the occurrences of a message when it may appear just
        // once.
        while (!m_errors.contains(text) && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
            // waitForReadyRead watches the current read channel, standard output, so a message on
            // the error stream may not wake it. The short wait makes the loop look at the error
            // stream about five times a second.
            m_process.waitForReadyRead(200);
            // Standard output is stored here too, so lines that come while waiting for an error
            // still count in the next waitForLines.
            readLines();
            m_errors += QString::fromUtf8(m_process.readAllStandardError());
        }
        return m_errors.contains(text);
    }

    qint64 pid() const { return m_process.processId(); }

    // Ctrl-C: the exit status, or -1 when it did not end (or was killed by a signal).
    int interrupt(int timeoutMs = 30000)
    {
        ::kill(pid_t(m_process.processId()), SIGINT);
        if (!m_process.waitForFinished(timeoutMs))
            return -1;
        // What the command wrote while shutting down is collected now, so errors() is complete
        // after this call.
        readLines();
        m_errors += QString::fromUtf8(m_process.readAllStandardError());
        // A timeout and a death by signal both give -1. A test that expects the signal therefore
        // also checks exitStatus() for CrashExit.
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    // Holds only what waitForError and interrupt have read; waitForLines leaves the error stream
    // alone. Check that it is empty after interrupt, not before.
    const QString& errors() const { return m_errors; }
    QProcess& process() { return m_process; }

private:
    // Moves complete lines from m_pending to m_lines. After "a\nb" the list gains "a" and "b"
    // waits for its line break. Text is decoded a whole line at a time, so a UTF-8 character split
    // between two reads is not damaged.
    void readLines()
    {
        m_pending += m_process.readAllStandardOutput();
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            m_lines << QString::fromUtf8(m_pending.left(end));
            m_pending.remove(0, end + 1);
        }
    }

    QProcess m_process;
    // Bytes received after the last line break; never shown to a test as a line.
    QByteArray m_pending;
    // The lines since the start, not since the last call, so the counts given to waitForLines are
    // running totals.
    QStringList m_lines;
    QString m_errors;
};

// Runs the host helper to its end (it writes `count` occurrences); its standard output.
QString runHost(const QString& kind, const QString& database, const QStringList& extra,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    // Blocks until the helper has ended, so its rows are written when this returns. A timeout or a
    // nonzero status gives an empty string after a warning with the helper's errors; callers check
    // for that.
    QProcess host;
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(LOG_HOST_PROGRAM), QStringList{kind, database} + extra);
    if (!host.waitForFinished(120000) || host.exitCode() != 0) {
        qWarning() << "log_host:" << host.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(host.readAllStandardOutput());
}

// Whether the process handles the signal itself (SigCgt of its /proc status).
bool catches(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // The mask is hexadecimal, with signal n at bit n-1. SIGINT is 2, so a mask ending in 2
    // shifted right by 1 leaves 1: handled. A process that is gone also gives false, so callers
    // look at its state as well.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1U;
    return false;
}

// The parent of a process (the postmaster of a PostgreSQL backend); 0 when unknown.
qint64 parentOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // mid(5) skips the five characters of "PPid:", and trimmed() the tab after it.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("PPid:"))
            return line.mid(5).trimmed().toLongLong();
    return 0;
}

// A server process stopped (SIGSTOP) for as long as it lives: it takes connections, as the
// system does for it, and answers nothing.
class FrozenProcess {
public:
    explicit FrozenProcess(qint64 pid) : m_pid(pid)
    {
        // The guard matters because kill() with 0 or a negative number signals whole process
        // groups. When the signal cannot be sent the pid becomes 0, so frozen() says no and the
        // destructor does nothing.
        if (m_pid > 0 && ::kill(pid_t(m_pid), SIGSTOP) != 0)
            m_pid = 0;
    }
    // Wakes the process again, since a stopped one could not act on an ordinary request to shut
    // down. The object must therefore go before the one that owns the server.
    ~FrozenProcess()
    {
        if (m_pid > 0)
            ::kill(pid_t(m_pid), SIGCONT);
    }
    // A copy would wake the process when it is destroyed, while the other object still counts on
    // it being stopped.
    FrozenProcess(const FrozenProcess&) = delete;
    FrozenProcess& operator=(const FrozenProcess&) = delete;

    bool frozen() const { return m_pid > 0; }

private:
    // 0 when nothing was stopped.
    qint64 m_pid;
};

// Whether the process has a TCP connection established to the port on the loopback (its
// sockets' inodes among the system's connections).
bool connectedTo(qint64 pid, int port)
{
    QStringList sockets;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    char buffer[64];
    // QDir::System is needed because the entries that stand for sockets are links to no real file,
    // and QDir lists broken links only with that flag.
    for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray path = fds.filePath(fd).toLocal8Bit();
        // readlink() writes no terminating zero and returns the length, which is why the text
        // below is built with an explicit size.
        const ssize_t length = ::readlink(path.constData(), buffer, sizeof buffer - 1);
        // A descriptor can be closed between the listing and this call; it is simply passed over.
        if (length <= 0)
            continue;
        const QString target = QString::fromLatin1(buffer, int(length));
        // "socket:[48213]" loses its first eight characters and the closing bracket, leaving the
        // inode 48213.
        if (target.startsWith(QLatin1String("socket:[")))
            sockets << target.mid(8).chopped(1);
    }
    QFile table(QStringLiteral("/proc/%1/net/tcp").arg(pid));
    if (sockets.isEmpty() || !table.open(QIODevice::ReadOnly))
        return false;
    const QString remote = QStringLiteral("0100007F:%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const QByteArray& line : table.readAll().split('\n')) {
        // simplified() turns the padded columns into single blanks. State 01 is an established
        // connection. The table covers the whole network namespace, so the inode has to be among
        // the process's own sockets, or another program's connection to the port would match.
        const QStringList fields = QString::fromLatin1(line).simplified().split(QLatin1Char(' '));
        // sl local remote state ... inode (the tenth field)
        if (fields.size() > 9 && fields.at(2) == remote && fields.at(3) == QLatin1String("01") &&
            sockets.contains(fields.at(9)))
            return true;
    }
    return false;
}

// Whether the condition held before the deadline.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 60000)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tried before the deadline is looked at, so it runs at least once, and one
    // that already holds costs no wait.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // qWait runs the event loop, which lets QProcess notice new output or an exit. The
        // conditions that look at state() depend on that; a plain sleep would leave them with old
        // values.
        QTest::qWait(20);
    }
    return true;
}

// A server that takes connections on the loopback and never answers them; on a port of its own,
// or on one a server left.
class SilentServer {
public:
    // Nothing calls accept(): the system completes the handshake for a listening socket, so a
    // client sees a connection that is open and stays silent. With port 0 the system picks a free
    // one.
    explicit SilentServer(int port = 0) : m_socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(quint16(port));
        socklen_t length = sizeof address;
        const int reuse = 1;
        // Lets the socket bind to a port where connections of the previous server still linger, as
        // needed when this one takes the place of a killed server.
        if (m_socket >= 0)
            ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        // The steps run in order and stop at the first that fails, leaving m_port at 0, which
        // callers test. getsockname() writes the real port over the 0 that was asked for.
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_socket, 16) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    // Two copies would close the same descriptor twice, and the second close could hit one that
    // was opened in the meantime.
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int port() const { return m_port; }

private:
    int m_socket;
    int m_port = 0;
};

// Captures time, module, run, sequence, kind and message, separated by two blanks. The kind is
// padded to six characters: "Erro" carries two blanks of its own, and an occurrence without a kind
// name shows six. The tests join captures 3 and 4 into keys such as 3.1.
const QRegularExpression kLine(QStringLiteral(
    "^(\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}:\\d{2})  (\\S+)  (\\d+)  (\\d+)  (Erro  |Normal|SQL   |XML   |      )  (.*)$"));

}  // namespace

// Tests the command while it runs: most tests start a TailProcess, change the log through host
// processes or LogBuilder, wait for a number of lines or an error text, then interrupt it and
// compare. The order matters, since waitForLines gives the lines so far and interrupt completes
// the errors. Tests that stop or kill a server start a private one, so the servers shared with
// other tests are left alone, and skip when they do not run as root.
class TestTail : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Fills the log with five occurrences dated long before the test, in two runs. `--since 1` has
    // to leave them out; if they appeared, the number of lines would be wrong. They also take run
    // numbers 1 and 2, so the first host afterwards gets 3.
    static bool history(const LogBuilder& log)
    {
        const QDateTime old(QDate(2025, 1, 10), QTime(9, 0));
        return log.run(1, old) && log.occurrences(1, 1, 3, old) && log.run(2, old, QStringLiteral("A")) &&
               log.occurrences(2, 1, 2, old);
    }

private slots:
    void followsHostProcesses_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QString& kind : kinds())
            QTest::newRow(qPrintable(kind)) << kind;
    }

    // Two host processes record while tail follows: each occurrence once, in the host's order,
    // as a line of time, module, run, sequence, kind and message; no colour off a terminal;
    // Ctrl-C ends it with status 0.
    void followsHostProcesses()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        LogBuilder log(kind, QStringLiteral("tail"), m_dir.path());
        // The old rows have to be there before tail starts; added later, they would not test what
        // it skips at the beginning.
        QVERIFY(log.ok() && history(log));
        TailProcess tail({log.name(), QStringLiteral("--since"), QStringLiteral("1"), QStringLiteral("--interval"),
                          QStringLiteral("100")},
                         environmentFor(kind));
        QVERIFY(tail.started());
        // runHost returns after the first host has ended, so the second one's rows are all written
        // later. That makes the order of the 22 lines certain.
        const QString first = runHost(kind, log.database(), {QStringLiteral("--count"), QStringLiteral("20"),
                                                             QStringLiteral("--pause-ms"), QStringLiteral("10")});
        QVERIFY(first.startsWith(QLatin1String("pronto ")));
        const QString second = runHost(kind, log.database(), {QStringLiteral("--count"), QStringLiteral("2"),
                                                              QStringLiteral("--kind"), QStringLiteral("E"),
                                                              QStringLiteral("--close")});
        QVERIFY(second.startsWith(QLatin1String("pronto ")));
        // The first line of the helper's output is "pronto " and the run number. The outer section
        // takes that line and the inner one what follows the blank: "pronto 3" gives "3".
        const QString firstRun = first.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(' '), 1);
        const QString secondRun = second.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(' '), 1);

        // 20 occurrences of the first host and 2 of the second.
        const QStringList lines = tail.waitForLines(22);
        const int status = tail.interrupt();
        QVERIFY2(status == 0, qPrintable(QStringLiteral("status %1: %2").arg(status).arg(tail.errors())));
        QCOMPARE(tail.errors(), QString());
        // waitForLines can return more than it was asked for, so an occurrence printed twice shows
        // up here.
        QCOMPARE(lines.size(), 22);
        QStringList order;
        for (const QString& line : lines) {
            const QRegularExpressionMatch m = kLine.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            QCOMPARE(m.captured(2), QStringLiteral("HOST.EXE"));
            // The character 1b starts a terminal colour sequence; standard output is a pipe here,
            // so there must be none.
            QVERIFY(!line.contains(QLatin1Char('\x1b')));
            order << m.captured(3) + QLatin1Char('.') + m.captured(4);
        }
        QStringList expected;
        // Sequence numbers start at 1 within each run, so the keys go from 3.1 to 3.20 when the
        // first host has run 3.
        for (int s = 1; s <= 20; ++s)
            expected << firstRun + QLatin1Char('.') + QString::number(s);
        expected << secondRun + QStringLiteral(".1") << secondRun + QStringLiteral(".2");
        QCOMPARE(order, expected);
        // "Normal" fills the six columns of the kind and is followed by the two separating blanks;
        // "Erro" is padded, so four blanks follow it in the next check.
        QVERIFY(lines.first().endsWith(QStringLiteral("  Normal  ocorrência 1 do host")));
        QVERIFY(lines.last().endsWith(QStringLiteral("  Erro    ocorrência 2 do host")));
    }

    void coloursFiltersAndSummary_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("expected");  // regular expressions, one per line
        // Runs 3 and 4 belong to the hosts, after the two old runs; 9 is the number the test gives
        // to the last one. Only the lines of kind Erro are coloured: red starts before the time
        // and is reset at the very end of the line.
        QTest::newRow("colour always") << QStringList{"--color", "always"}
                                       << QStringList{"^\\d\\d/.*  HOST.EXE  3  1  Normal  ocorrência 1 do host$",
                                                      "^\\x1b\\[31m\\d\\d/.*  HOST.EXE  4  1  Erro    ocorrência 1 do host\\x1b\\[0m$",
                                                      "^\\x1b\\[31m\\d\\d/.*  FIM.EXE  9  1  Erro    parou\\x1b\\[0m$",
                                                      "^\\d\\d/.*  FIM.EXE  9  2  Normal  seguiu$"};
        // The kind can also be given as a word in small letters, not only as the letter E.
        QTest::newRow("errors only") << QStringList{"--kind", "erro"}
                                     << QStringList{"^\\d\\d/.*  HOST.EXE  4  1  Erro    ocorrência 1 do host$",
                                                    "^\\d\\d/.*  FIM.EXE  9  1  Erro    parou$"};
        // Both filters must hold: the host's Normal line fails on the module and the Erro line of
        // run 9 on the kind, so one line remains. The comma joins kinds, and N alone is enough to
        // match.
        QTest::newRow("module and kinds") << QStringList{"--module", "FIM.EXE", "--kind", "N,S"}
                                          << QStringList{"^\\d\\d/.*  FIM.EXE  9  2  Normal  seguiu$"};
        // A repeated --process adds names: "Outro" matches no run, and those of "Fim" are still
        // shown.
        QTest::newRow("process") << QStringList{"--process", "Fim", "--process", "Outro"}
                                 << QStringList{"^\\d\\d/.*  FIM.EXE  9  1  Erro    parou$",
                                                "^\\d\\d/.*  FIM.EXE  9  2  Normal  seguiu$"};
        // Each run gives a line when it starts and one when it ends. The hosts take real time, so
        // their last digit of the duration is left open up to 9 seconds; run 9 is written with an
        // end one second after its start and must show exactly 0:00:01.
        QTest::newRow("summary") << QStringList{"--summary"}
                                 << QStringList{"^\\d\\d/.*  início +3 +HOST.EXE  Gravação contínua  Teste$",
                                                "^\\d\\d/.*  fim +3  Concluído  duração 0:00:0\\d +HOST.EXE  "
                                                "Gravação contínua  Teste$",
                                                "^\\d\\d/.*  início +4 +HOST.EXE  Gravação contínua  Teste$",
                                                "^\\d\\d/.*  fim +4  Erro +duração 0:00:0\\d +HOST.EXE  "
                                                "Gravação contínua  Teste$",
                                                "^\\d\\d/.*  início +9 +FIM.EXE  Fim  Padrão$",
                                                "^\\d\\d/.*  fim +9  Concluído  duração 0:00:01 +FIM.EXE  Fim  Padrão$"};
    }

    // Two hosts write (one an error) and a last run comes after them; what each option shows.
    void coloursFiltersAndSummary()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, expected);
        LogBuilder log(QStringLiteral("sqlite"), QStringLiteral("opcoes"), m_dir.path());
        QVERIFY(log.ok() && history(log));
        // The options of the row come after the common ones, so each row changes only what it is
        // about.
        TailProcess tail(QStringList{log.name(), QStringLiteral("--since"), QStringLiteral("1"),
                                     QStringLiteral("--interval"), QStringLiteral("100")} +
                             options,
                         environmentFor(QStringLiteral("sqlite")));
        QVERIFY(tail.started());
        QVERIFY(!runHost(QStringLiteral("sqlite"), log.database(),
                         {QStringLiteral("--count"), QStringLiteral("1"), QStringLiteral("--close")})
                     .isEmpty());
        QVERIFY(!runHost(QStringLiteral("sqlite"), log.database(),
                         {QStringLiteral("--count"), QStringLiteral("1"), QStringLiteral("--kind"), QStringLiteral("E"),
                          QStringLiteral("--close")})
                     .isEmpty());
        // Two seconds ahead of the clock, so run 9 comes after the rows the hosts have just
        // written and the expected order holds.
        const QDateTime now = QDateTime::currentDateTime().addSecs(2);
        QVERIFY(log.run(9, now, QStringLiteral("C"), QStringLiteral("FIM.EXE"), QStringLiteral("Fim"),
                        QStringLiteral("Padrão"), now.addSecs(1)));
        QVERIFY(log.occurrence(9, 1, now, QStringLiteral("E"), QStringLiteral("parou")));
        QVERIFY(log.occurrence(9, 2, now, QStringLiteral("N"), QStringLiteral("seguiu")));
        const QStringList lines = tail.waitForLines(int(expected.size()));
        QCOMPARE(tail.interrupt(), 0);
        QVERIFY2(lines.size() == expected.size(), qPrintable(lines.join(QLatin1Char('\n'))));
        // The sizes were compared just before, so at(i) stays within both lists.
        for (qsizetype i = 0; i < expected.size(); ++i)
            QVERIFY2(QRegularExpression(expected.at(i)).match(lines.at(i)).hasMatch(), qPrintable(lines.at(i)));
    }

    // On a terminal the colour comes by itself.
    void coloursOnATerminal()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("timeout")).isEmpty())
            QSKIP("util-linux's script and coreutils' timeout give the command a terminal");
        LogBuilder log(QStringLiteral("sqlite"), QStringLiteral("terminal"), m_dir.path());
        QVERIFY(log.ok() && history(log));
        // Written before tail starts and recent enough for --since, so the two lines appear
        // without a host running beside it.
        QVERIFY(log.run(3, QDateTime::currentDateTime(), QStringLiteral("A")));
        QVERIFY(log.occurrence(3, 1, QDateTime::currentDateTime(), QStringLiteral("E"), QStringLiteral("falhou")));
        QVERIFY(log.occurrence(3, 2, QDateTime::currentDateTime(), QStringLiteral("N"), QStringLiteral("seguiu")));
        QProcess terminal;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A NO_COLOR set in the tester's own environment would turn off the colour that this test
        // looks for.
        env.remove(QStringLiteral("NO_COLOR"));
        terminal.setProcessEnvironment(env);
        // With exec the shell gives its place to the command, so no shell stands between the
        // terminal's Ctrl-C or the exit status and the command. -f makes script pass the output on
        // at once, and -e hands back that status.
        terminal.start(QStringLiteral("script"),
                       {QStringLiteral("-qfec"),
                        QStringLiteral("exec '%1' tail '%2' --since 1 --interval 100")
                            .arg(QStringLiteral(SENTINELA_COMMAND), log.database()),
                        QStringLiteral("/dev/null")});
        QVERIFY(terminal.waitForStarted(30000));
        // Ctrl-C typed on the terminal once the lines are there, however long the start took.
        QString shown;
        // The wait also ends when the process dies, so the text is looked for once more to tell
        // the two cases apart. The terminal turns each line break into "\r\n", and "seguiu" is the
        // last line expected.
        const bool allShown = waitFor([&] {
            shown += QString::fromUtf8(terminal.readAllStandardOutput());
            return shown.contains(QStringLiteral("Normal  seguiu\r\n")) || terminal.state() != QProcess::Running;
        }) && shown.contains(QStringLiteral("Normal  seguiu\r\n"));
        // Byte 3 is what the Ctrl-C key sends; the terminal that script provides turns it into
        // SIGINT for the command.
        terminal.write("\x03");
        const bool ended = terminal.waitForFinished(60000);
        // The process is ended and its output read before the checks below, so a failing one does
        // not leave it running.
        if (!ended)
            terminal.kill();
        shown += QString::fromUtf8(terminal.readAllStandardOutput());
        QVERIFY2(allShown, qPrintable(shown));
        QVERIFY(ended);
        QCOMPARE(terminal.exitStatus(), QProcess::NormalExit);
        QCOMPARE(terminal.exitCode(), 0);
        QVERIFY2(shown.contains(QStringLiteral("\x1b[31m")) && shown.contains(QStringLiteral("Erro    falhou\x1b[0m")),
                 qPrintable(shown));
    }

    void ctrlCWhileTheLogOpens_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("frozen");  // a server of the test's own stopped; else a silent listener
        QTest::addColumn<int>("presses");
        // Two databases, two sorts of unresponsive server and one or two presses make eight rows.
        for (const QString& kind : {QStringLiteral("postgresql"), QStringLiteral("firebird")}) {
            for (const bool frozen : {false, true}) {
                const char* server = frozen ? "frozen server" : "silent port";
                QTest::addRow("%s, %s, once: ends when the connection gives up, status 0", qPrintable(kind), server)
                    << kind << frozen << 1;
                QTest::addRow("%s, %s, twice: ends at once, by the signal", qPrintable(kind), server)
                    << kind << frozen << 2;
            }
        }
    }

    // The server of the log takes the connection and never answers (a port that accepts and
    // says nothing, or a server stopped with SIGSTOP): a Ctrl-C then is not lost (nor does it
    // kill the command), and a second one does not wait. The Firebird client puts handlers of
    // its own on Ctrl-C as it starts to connect, and waits three minutes for an answer.
    void ctrlCWhileTheLogOpens()
    {
        QFETCH(QString, kind);
        QFETCH(bool, frozen);
        QFETCH(int, presses);
        const bool firebird = kind == QLatin1String("firebird");
        const SilentServer silent;
        QVERIFY(silent.port() > 0);
        std::unique_ptr<Sentinela::Test::PrivateServer> server;
        // Declared after the server so that it is destroyed before it: the process is woken first
        // and can then be shut down.
        std::unique_ptr<FrozenProcess> stopped;
        int port = silent.port();
        QString password = QStringLiteral("x");
        if (frozen) {
            // Only the rows with a stopped server need root; those with the silent port run for an
            // ordinary user too.
            if (geteuid() != 0)
                QSKIP("a private server needs root");
            using Sentinela::Test::PrivateServer;
            server = std::make_unique<PrivateServer>(firebird ? PrivateServer::Kind::Firebird : PrivateServer::Kind::PostgreSQL);
            if (!server->failure().isEmpty())
                QSKIP(qPrintable(QStringLiteral("no private server: ") + server->failure()));
            port = server->port();
            password = server->password();
            // Firebird: the server; PostgreSQL: the postmaster, parent of a backend.
            qint64 pid = 0;
            if (firebird) {
                // No connection is opened for Firebird; the invalid handle just fills the
                // parameter.
                QSqlDatabase none;
                pid = server->processServing(none);
            } else {
                {
                    // The process that serves a PostgreSQL connection is a child of the one that
                    // accepts them, so the parent is the one to stop. The connection is closed
                    // before the freeze, since the server could not answer afterwards.
                    QSqlDatabase db = server->open(QStringLiteral("postgres"), QStringLiteral("frozen"));
                    pid = parentOf(server->processServing(db));
                }
                Sentinela::Test::dropConnection(QStringLiteral("frozen"));
            }
            QVERIFY(pid > 0);
            stopped = std::make_unique<FrozenProcess>(pid);
            QVERIFY(stopped->frozen());
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SENTINELA_SENHA"), password);
        // The Firebird file need not exist: the server never gets as far as looking for it.
        const QString log = firebird ? QStringLiteral("firebird://SYSDBA@127.0.0.1:%1//tmp/sentinela-nada.fdb").arg(port)
                                     : QStringLiteral("postgresql://postgres@127.0.0.1:%1/postgres").arg(port);
        TailProcess tail({log}, env);
        QVERIFY(tail.started());
        // The wait also ends if the command dies; the second call then fails the check at once
        // instead of after a minute. Ctrl-C sent before the handler is in place would just kill
        // the command and prove nothing.
        QVERIFY2(waitFor([&] { return catches(tail.pid(), SIGINT) || tail.process().state() != QProcess::Running; }) &&
                     catches(tail.pid(), SIGINT),
                 "Ctrl-C is not taken over while the log opens");
        // Well into the connection: connected, waiting for the server's answer.
        QVERIFY2(waitFor([&] { return connectedTo(tail.pid(), port) || tail.process().state() != QProcess::Running; }) &&
                     connectedTo(tail.pid(), port),
                 "the command does not connect to the server");
        if (presses == 1) {
            // Ninety seconds is less than the three minutes the Firebird client would wait by
            // itself, so the command has to give up sooner, and without an error message.
            QCOMPARE(tail.interrupt(90000), 0);
            QCOMPARE(tail.errors(), QString());
            return;
        }
        ::kill(pid_t(tail.pid()), SIGINT);
        // The first one taken, the signal is the system's again.
        QVERIFY(waitFor([&] { return !catches(tail.pid(), SIGINT); }, 10000));
        QCOMPARE(tail.interrupt(), -1);
        // interrupt() gives -1 for a timeout too; CrashExit shows that the signal really ended the
        // process.
        QCOMPARE(tail.process().exitStatus(), QProcess::CrashExit);
    }

    void ctrlCWhileTheLogReopens_data()
    {
        QTest::addColumn<int>("presses");
        QTest::newRow("once: ends when the connection gives up, status 0") << 1;
        QTest::newRow("twice: ends at once, by the signal") << 2;
    }

    // The Firebird server of the log dies while tail follows it, and what then listens on its
    // port never answers: tail connects again, and a Ctrl-C meanwhile is handled as while the
    // log first opened.
    void ctrlCWhileTheLogReopens()
    {
        QFETCH(int, presses);
        if (geteuid() != 0)
            QSKIP("a private server needs root");
        Sentinela::Test::PrivateServer server(Sentinela::Test::PrivateServer::Kind::Firebird);
        if (!server.failure().isEmpty())
            QSKIP(qPrintable(QStringLiteral("no private server: ") + server.failure()));
        const QString database = server.createLog(QStringLiteral("reaberto"));
        QVERIFY(!database.isEmpty());
        QProcessEnvironment env = server.environment();
        env.insert(QStringLiteral("SENTINELA_SENHA"), server.password());
        TailProcess tail({QStringLiteral("firebird://SYSDBA@127.0.0.1:%1/%2").arg(server.port()).arg(database),
                          QStringLiteral("--since"), QStringLiteral("1"), QStringLiteral("--interval"), QStringLiteral("100")},
                         env);
        QVERIFY(tail.started());
        // One occurrence seen on the screen proves that tail has the log open before its server is
        // killed; otherwise this would repeat the test of the first opening.
        QVERIFY(!runHost(QStringLiteral("firebird"), database, {QStringLiteral("--count"), QStringLiteral("1")}, env)
                     .isEmpty());
        QCOMPARE(tail.waitForLines(1).size(), 1);
        QVERIFY(server.kill());
        // Takes the port straight after the kill, so the next attempt to connect finds a listener
        // that says nothing instead of a refusal.
        const SilentServer silent(server.port());
        QVERIFY(silent.port() == server.port());
        // Wait for this message first: it shows that the old connection was given up, so the one
        // looked for next is a new one.
        QVERIFY2(tail.waitForError(QStringLiteral("falha ao ler o log")), qPrintable(tail.errors()));
        QVERIFY2(waitFor([&] { return connectedTo(tail.pid(), server.port()) || tail.process().state() != QProcess::Running; }) &&
                     connectedTo(tail.pid(), server.port()),
                 "the command does not connect again");
        if (presses == 1) {
            QCOMPARE(tail.interrupt(90000), 0);
            // One line in all: the failed read is reported once, and neither the attempts after it
            // nor the Ctrl-C adds another.
            QCOMPARE(tail.errors().count(QLatin1Char('\n')), 1);
            return;
        }
        ::kill(pid_t(tail.pid()), SIGINT);
        QVERIFY(waitFor([&] { return !catches(tail.pid(), SIGINT); }, 10000));
        QCOMPARE(tail.interrupt(), -1);
        QCOMPARE(tail.process().exitStatus(), QProcess::CrashExit);
    }

    // The PostgreSQL server of the log stops while tail follows it and starts again: tail says
    // so once, keeps trying, and goes on from where it was, nothing lost and nothing twice.
    void serverGoesAwayAndComesBack()
    {
        if (geteuid() != 0)
            QSKIP("starting a private PostgreSQL server needs root");
        QTemporaryDir serverRoot(QStringLiteral("/tmp/sentinela-pg-tail-XXXXXX"));
        const QString script = QStringLiteral(SENTINELA_SOURCE_DIR "/scripts/postgresql-test-server.sh");
        QProcess start;
        start.start(QStringLiteral("bash"), {script, QStringLiteral("start"), serverRoot.path()});
        QVERIFY(start.waitForFinished(120000));
        if (start.exitCode() != 0)
            QSKIP(qPrintable(QStringLiteral("cannot start a private PostgreSQL server: ") +
                             QString::fromUtf8(start.readAllStandardError())));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The script prints shell assignments. "export A=b=c" loses the first seven characters,
        // then the name is what precedes the first equals sign and the value all that follows it,
        // "b=c".
        for (const QString& line : QString::fromUtf8(start.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString assignment = line.startsWith(QLatin1String("export ")) ? line.mid(7) : line;
            env.insert(assignment.section(QLatin1Char('='), 0, 0), assignment.section(QLatin1Char('='), 1));
        }
        const QString port = env.value(QStringLiteral("SENTINELA_PG_PORT"));
        const QString password = env.value(QStringLiteral("SENTINELA_PG_PASSWORD"));
        // pg_ctl refuses to run as root, so setpriv changes to the postgres user first. The newest
        // installed version is taken by a version sort. The word after the script text becomes $0,
        // and the arguments arrive as "$@".
        const auto pgCtl = [&](const QStringList& arguments) {
            QProcess ctl;
            const QStringList command{
                QStringLiteral("-c"),
                QStringLiteral("PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1); "
                               "setpriv --reuid=postgres --regid=postgres --init-groups \"$PGBIN/pg_ctl\" \"$@\""),
                QStringLiteral("pg_ctl")};
            ctl.start(QStringLiteral("bash"), command + arguments);
            return ctl.waitForFinished(120000) && ctl.exitCode() == 0;
        };
        const QString data = serverRoot.path() + QStringLiteral("/data");
        // Same data folder and port as before, so the log name given to tail stays valid after the
        // restart. -w returns only once the server accepts connections.
        const QStringList startArguments{
            QStringLiteral("-D"), data, QStringLiteral("-o"),
            QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off").arg(port, serverRoot.path()),
            QStringLiteral("-l"), serverRoot.path() + QStringLiteral("/server.log"), QStringLiteral("-w"), QStringLiteral("start")};

        // The log, on the private server (the helpers read the SENTINELA_PG_* of this server).
        const QString database = QStringLiteral("volta");
        {
            QProcess psql;
            QProcessEnvironment psqlEnv = env;
            psqlEnv.insert(QStringLiteral("PGPASSWORD"), password);
            psql.setProcessEnvironment(psqlEnv);
            psql.start(QStringLiteral("psql"), {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), port,
                                                QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-c"),
                                                QStringLiteral("create database volta")});
            QVERIFY(psql.waitForFinished(60000) && psql.exitCode() == 0);
        }
        // The command reads its password from SENTINELA_SENHA, while the host helper gets env with
        // the variables of the private server.
        QProcessEnvironment sentinelaEnv = env;
        sentinelaEnv.insert(QStringLiteral("SENTINELA_SENHA"), password);
        const QString log = QStringLiteral("postgresql://postgres@127.0.0.1:%1/%2").arg(port, database);
        QCOMPARE(runSentinela({QStringLiteral("apply"), log}, sentinelaEnv).exitCode, 0);

        TailProcess tail({log, QStringLiteral("--since"), QStringLiteral("1"), QStringLiteral("--interval"),
                          QStringLiteral("100")},
                         sentinelaEnv);
        QVERIFY(tail.started());
        const QString first = runHost(QStringLiteral("postgresql"), database,
                                      {QStringLiteral("--count"), QStringLiteral("5")}, env);
        QVERIFY(!first.isEmpty());
        // The first five must be on the screen before the stop, or a line lost later could not be
        // told from one that was never read.
        QCOMPARE(tail.waitForLines(5).size(), 5);

        // The fast mode disconnects the clients; the smart mode would wait for tail to leave by
        // itself, which it does not do.
        QVERIFY(pgCtl({QStringLiteral("-D"), data, QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
                       QStringLiteral("stop")}));
        // tail has to notice the stop before the server starts again; a quick restart could
        // otherwise pass between two reads.
        QVERIFY2(tail.waitForError(QStringLiteral("falha ao ler o log")), qPrintable(tail.errors()));
        QVERIFY(pgCtl(startArguments));
        // The host may write before tail has connected again, so these five also show that it
        // resumes from its last position and not from the moment of reconnection.
        const QString second = runHost(QStringLiteral("postgresql"), database,
                                       {QStringLiteral("--count"), QStringLiteral("5")}, env);
        QVERIFY(!second.isEmpty());
        // A running total: the five from before the stop are included.
        const QStringList lines = tail.waitForLines(10);
        QVERIFY(tail.waitForError(QStringLiteral("log acessível de novo")));
        QCOMPARE(tail.interrupt(), 0);
        // Stopped before the comparisons below, so a failing one does not leave the server
        // running. The result is not checked, because it says nothing about tail.
        pgCtl({QStringLiteral("-D"), data, QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
               QStringLiteral("stop")});

        QCOMPARE(lines.size(), 10);
        QStringList keys;
        for (const QString& line : lines) {
            const QRegularExpressionMatch m = kLine.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            keys << m.captured(3) + QLatin1Char('.') + m.captured(4);
        }
        QCOMPARE(keys, (QStringList{"1.1", "1.2", "1.3", "1.4", "1.5", "2.1", "2.2", "2.3", "2.4", "2.5"}));
        // tail may try many times while the server is down, but it announces the failure once.
        QCOMPARE(tail.errors().count(QStringLiteral("falha ao ler o log")), 1);
        // The connection opened again as the only one by its name (Qt warns when a copy of the
        // old one is still held).
        QVERIFY2(!tail.errors().contains(QStringLiteral("still in use")), qPrintable(tail.errors()));
    }

    void sqliteFileDeletedOrReplaced_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("deleted, then a new log") << QStringLiteral("deleted");
        QTest::newRow("deleted for good: Ctrl-C while waiting") << QStringLiteral("gone");
        QTest::newRow("a new log moved over it") << QStringLiteral("moved");
        QTest::newRow("a file that is not a log, then a log") << QStringLiteral("not a log");
    }

    // The SQLite file of the log is deleted, or another file takes its path: tail does not go on
    // reading the old file (which nobody writes at the path any more), it says so once and
    // follows the new log at the path when there is one, from its first rows, the ones a host
    // wrote before tail saw it included.
    void sqliteFileDeletedOrReplaced()
    {
        QFETCH(QString, change);
        LogBuilder log(QStringLiteral("sqlite"), QStringLiteral("trocado"), m_dir.path());
        QVERIFY(log.ok());
        const QString path = log.database();
        TailProcess tail({log.name(), QStringLiteral("--since"), QStringLiteral("1"), QStringLiteral("--interval"),
                          QStringLiteral("100")},
                         environmentFor(QStringLiteral("sqlite")));
        QVERIFY(tail.started());
        QVERIFY(!runHost(QStringLiteral("sqlite"), path, {QStringLiteral("--count"), QStringLiteral("2")}).isEmpty());
        // The file must be open and read before it is changed, or tail would simply start with the
        // new one.
        QCOMPARE(tail.waitForLines(2).size(), 2);

        const QString newLog = path + QStringLiteral(".novo");
        // Makes an SQLite file with the log tables. The inner block releases the handle before the
        // connection name is dropped, so the name can be used again by the next call.
        const auto createLog = [&](const QString& file) {
            {
                const QSqlDatabase db = Sentinela::Test::openSqlite(file, QStringLiteral("novo"), true);
                if (!db.isOpen())
                    return false;
            }
            Sentinela::Test::dropConnection(QStringLiteral("novo"));
            return true;
        };
        const QString gone = QStringLiteral("o arquivo do log sumiu");
        const QString followed = QStringLiteral("acompanhando o novo arquivo do log");
        if (change == QLatin1String("moved")) {
            // Written before the new file takes the path: shown all the same.
            QVERIFY(createLog(newLog));
            QVERIFY(!runHost(QStringLiteral("sqlite"), newLog, {QStringLiteral("--count"), QStringLiteral("2")}).isEmpty());
            // rename() puts the new file in place of the old in one step, and both are in the same
            // folder, so the path is never without a file. QFile::rename would refuse because the
            // target exists.
            QVERIFY(::rename(QFile::encodeName(newLog).constData(), QFile::encodeName(path).constData()) == 0);
        } else {
            QVERIFY(QFile::remove(path));
            // The new file is made only after tail has reported the loss; made sooner, the
            // deletion could go unseen and the count of that message below would be uncertain.
            QVERIFY2(tail.waitForError(gone), qPrintable(tail.errors()));
            if (change == QLatin1String("gone")) {
                QCOMPARE(tail.interrupt(), 0);
                QCOMPARE(tail.errors().count(gone), 1);
                // The process has ended, so asking for a third line returns at once with what
                // there is: the two lines from before the deletion.
                QCOMPARE(tail.waitForLines(3).size(), 2);
                return;
            }
            if (change == QLatin1String("not a log")) {
                QFile other(path);
                // Plain text is no SQLite database, so tail must name the trouble and keep waiting
                // instead of following it or ending.
                QVERIFY(other.open(QIODevice::WriteOnly) && other.write("não é um log\n") > 0);
                other.close();
                QVERIFY2(tail.waitForError(QStringLiteral("não é um log")), qPrintable(tail.errors()));
                // The path is empty a second time here, yet the message about the vanished file
                // may still be counted only once at the end.
                QVERIFY(QFile::remove(path));
            }
            QVERIFY(createLog(path));
            QVERIFY(!runHost(QStringLiteral("sqlite"), path, {QStringLiteral("--count"), QStringLiteral("2")}).isEmpty());
        }
        // Two lines of the old log and two of the new one.
        const QStringList lines = tail.waitForLines(4);
        QVERIFY2(tail.waitForError(followed), qPrintable(tail.errors()));
        QCOMPARE(tail.interrupt(), 0);
        QVERIFY2(lines.size() == 4, qPrintable(lines.join(QLatin1Char('\n'))));
        QStringList keys;
        for (const QString& line : lines) {
            const QRegularExpressionMatch m = kLine.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            keys << m.captured(3) + QLatin1Char('.') + m.captured(4);
        }
        // The new log numbers its runs from 1 again.
        QCOMPARE(keys, (QStringList{"1.1", "1.2", "1.1", "1.2"}));
        QCOMPARE(tail.errors().count(followed), 1);
        // With the moved file the path was never empty, so tail has nothing to report as gone; in
        // the other cases that reach this point it says so once.
        QCOMPARE(tail.errors().count(gone), change == QLatin1String("moved") ? 0 : 1);
        // A replaced file is a case of its own and must not also be reported as a failed read.
        QVERIFY2(!tail.errors().contains(QStringLiteral("falha ao ler")), qPrintable(tail.errors()));
    }
};

QTEST_GUILESS_MAIN(TestTail)
#include "test_tail.moc"
