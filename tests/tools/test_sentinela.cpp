// The `sentinela` command as a user runs it: help, the exit status and one-line reason of a
// wrong command line, and the tables and sample runs it writes into a log of each kind.

#include "LogBuilder.h"
#include "SentinelaProcess.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>

using namespace ToolsTest;
using Sentinela::Test::FirebirdServer;
using Sentinela::Test::PostgresServer;

// Runs the command as a child process through runSentinela and compares its exit status, standard
// output and standard error with what a user should see. Most test slots pair with a _data slot:
// Qt Test calls the _data slot first, then the test once per row, and QFETCH reads the row's
// columns. Status 0 stands for success, 1 for a failure while working and 2 for a wrong command
// line. Tests that need a database get a fresh name from emptyDatabase, turn it into a
// command-line log name with logName, and may look inside with openDirect, apart from the command.
// SQLite files live in m_dir, which is deleted with the test object.
class TestSentinela : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A new empty database of the kind (no log tables), as the command line names it.
    QString emptyDatabase(const QString& kind, const QString& stem)
    {
        // Id128 writes the UUID as bare hexadecimal digits, without braces or dashes, so ten of
        // them after the stem give a plain name such as apply_3f0c9a17be. Rows that share a stem,
        // or two runs against one server, then do not collide.
        const QString unique = stem + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128).left(10);
        if (kind == QLatin1String("firebird"))
            return FirebirdServer::createDatabase(unique + QStringLiteral(".fdb"));
        if (kind == QLatin1String("postgresql"))
            return PostgresServer::createDatabase(unique);
        // SQLite gets a path only; no file is made here, so it is up to the command under test to
        // create it. A kind that is neither of the two above also ends here.
        return m_dir.filePath(unique + QStringLiteral(".db"));
    }

    // Opens the database for the test's own queries. The caller picks the connection name and must
    // let the returned handle and its queries go out of scope before dropping that name, because
    // Qt warns about a connection removed while still in use.
    static QSqlDatabase openDirect(const QString& kind, const QString& database, const QString& connection)
    {
        if (kind == QLatin1String("firebird"))
            return FirebirdServer::open(database, connection);
        if (kind == QLatin1String("postgresql"))
            return PostgresServer::open(database, connection);
        return Sentinela::Test::openSqlite(database, connection, false);
    }

private slots:
    void help_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("first");
        QTest::newRow("main") << QStringList{"--help"} << "Uso: sentinela COMANDO";
        QTest::newRow("main, short") << QStringList{"-h"} << "Uso: sentinela COMANDO";
        // One row per command: "ddl" runs `ddl --help` and must begin with "Uso: sentinela ddl",
        // so a command that fell back to the main help would fail.
        for (const char* command : {"ddl", "apply", "sample", "monitor", "purge", "tail", "export", "watch"})
            QTest::newRow(command) << QStringList{QLatin1String(command), QStringLiteral("--help")}
                                   << QStringLiteral("Uso: sentinela %1").arg(QLatin1String(command));
        // Help wins over a wrong command line.
    }

    void help()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, first);
        const Result r = runSentinela(arguments);
        QCOMPARE(r.exitCode, 0);
        // Only the beginning is compared, so the rest of the help can change freely; a failure
        // prints the first 200 characters.
        QVERIFY2(r.out.startsWith(first), qPrintable(r.out.left(200)));
        // Help that was asked for is a result, so it belongs on standard output and the error
        // stream stays empty.
        QCOMPARE(r.err, QString());
    }

    void mainHelpListsEveryCommandAndTheLogForms()
    {
        const Result r = runSentinela({QStringLiteral("--help")});
        // The searched text is a line break, two spaces, the name and one more space. "tail"
        // therefore has to open an indented entry of the list; the word inside a sentence does not
        // count.
        for (const char* command : {"ddl", "apply", "sample", "monitor", "purge", "tail", "export", "watch"})
            QVERIFY2(r.out.contains(QStringLiteral("\n  %1 ").arg(QLatin1String(command))), command);
        for (const char* form : {"sqlite:CAMINHO", "firebird://", "postgresql://", "SENTINELA_SENHA"})
            QVERIFY2(r.out.contains(QLatin1String(form)), form);
    }

    // The version of the library the command belongs to, with its build stamp; any position of
    // --lang is taken out first.
    void version_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--version") << QStringList{"--version"};
        QTest::newRow("-V") << QStringList{"-V"};
        // The option stands before the command word here, so the command is found only if --lang
        // and its value are removed first.
        QTest::newRow("version, English") << QStringList{"--lang", "en", "version"};
    }
    void version()
    {
        QFETCH(QStringList, arguments);
        const Result r = runSentinela(arguments);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        // Checks the form and not the values, so a new version number or build time needs no
        // change here: three numbers joined by dots, then in parentheses a date with slashes, a
        // dash and a time, then the line break.
        const QRegularExpression form(u"^sentinela \\d+\\.\\d+\\.\\d+ \\(\\d\\d/\\d\\d/\\d{4} - \\d\\d:\\d\\d\\)\n$"_qs);
        QVERIFY2(form.match(r.out).hasMatch(), qPrintable(r.out));
    }

    void wrongCommandLines_data()
    {
        // The reason is a fragment of the message. No test here creates x.db, yet status 2 is
        // expected and not 1, so the arguments have to be checked before the log is opened.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("nothing") << QStringList{} << "sentinela: falta o comando";
        QTest::newRow("unknown command") << QStringList{"limpa"} << "sentinela: comando desconhecido: limpa";
        QTest::newRow("unknown kind") << QStringList{"ddl", "mysql"} << "sentinela ddl: tipo de banco desconhecido";
        QTest::newRow("ddl without kind") << QStringList{"ddl"} << "sentinela ddl: faltam argumentos";
        QTest::newRow("apply without log") << QStringList{"apply"} << "sentinela apply: falta o LOG";
        QTest::newRow("bad log name") << QStringList{"apply", "oracle://h/x"} << "tipo de banco desconhecido";
        QTest::newRow("unknown option") << QStringList{"sample", "x.db", "--force"} << "opção desconhecida: --force";
        // Zero reads as a number, so this row holds the lower bound: a count has to be at least 1.
        // The rows for --since, --limit and --batch do the same for their options.
        QTest::newRow("repeat zero") << QStringList{"sample", "x.db", "--repeat", "0"} << "--repeat espera um número";
        // purge deletes, so it takes exactly one limit. Giving none and giving both are refused
        // with the same sentence.
        QTest::newRow("purge without a limit") << QStringList{"purge", "x.db"} << "--older-than DIAS ou --before";
        QTest::newRow("purge with both limits") << QStringList{"purge", "x.db", "--older-than", "3", "--before", "2026-01-01"}
                                                << "--older-than DIAS ou --before";
        QTest::newRow("purge, days not a number") << QStringList{"purge", "x.db", "--older-than", "um"}
                                                  << "--older-than espera um número";
        // Wrong in two ways: it has slashes where the valid rows write year-month-day, and
        // February has no 31st day.
        QTest::newRow("purge, bad date") << QStringList{"purge", "x.db", "--before", "31/02/2026"} << "--before espera uma data";
        QTest::newRow("tail, bad kind") << QStringList{"tail", "x.db", "--kind", "W"} << "--kind espera E (Erro)";
        QTest::newRow("tail, since zero") << QStringList{"tail", "x.db", "--since", "0"} << "--since espera um número";
        QTest::newRow("tail, bad colour") << QStringList{"tail", "x.db", "--color", "sim"} << "--color espera auto";
        // The two options contradict each other: the summary shows runs, while --kind selects
        // among occurrences.
        QTest::newRow("tail, summary of kinds") << QStringList{"tail", "x.db", "--summary", "--kind", "E"}
                                                << "--summary não mostra ocorrências";
        QTest::newRow("export, bad period") << QStringList{"export", "x.db", "--from", "amanhã"} << "--from espera uma data";
        QTest::newRow("export, bad detail") << QStringList{"export", "x.db", "--detail", "talvez"} << "--detail espera normal";
        QTest::newRow("export, bad separator") << QStringList{"export", "x.db", "--separator", "|"} << "--separator espera";
        QTest::newRow("export, limit zero") << QStringList{"export", "x.db", "--limit", "0"} << "--limit espera um número";
        // The option is the last argument, so there is nothing to take as its value. The message
        // uses the long name even though the short one was typed.
        QTest::newRow("export, output without a file") << QStringList{"export", "x.db", "-o"} << "falta o valor da opção --output";
        // A valid --before is given so that the batch size is the only mistake left to report.
        QTest::newRow("purge, batch zero") << QStringList{"purge", "x.db", "--before", "2026-01-01", "--batch", "0"}
                                           << "--batch espera um número";
    }

    void wrongCommandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        const Result r = runSentinela(arguments);
        // Status 2 keeps a mistyped command apart from status 1, which the failure tests below
        // expect when the command line is right but the work fails.
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(reason), qPrintable(r.err));
        QVERIFY2(r.err.startsWith(QLatin1String("sentinela")), qPrintable(r.err));
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);  // one line
        QVERIFY(r.err.endsWith(QLatin1Char('\n')));
        // Nothing may reach standard output, or a script that redirects it would take a refusal
        // for data.
        QCOMPARE(r.out, QString());
    }

    void ddlOfEveryKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("payloadType");
        QTest::newRow("sqlite") << "sqlite" << "XML BLOB";
        QTest::newRow("firebird") << "firebird" << "XML BLOB SUB_TYPE 0";
        // Written with capitals, unlike the other rows, so the kind has to be recognised whatever
        // the case of its letters.
        QTest::newRow("postgresql") << "PostgreSQL" << "XML BYTEA";
        QTest::newRow("sqlserver") << "sqlserver" << "XML VARBINARY(MAX)";
    }

    // Needs no server, not even for the server databases: ddl takes just a kind and prints the
    // statements.
    void ddlOfEveryKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, payloadType);
        const Result r = runSentinela({QStringLiteral("ddl"), kind});
        QCOMPARE(r.exitCode, 0);
        // Together with the check of the ending, this makes the output a script that can be
        // redirected to a file as it is: no heading before the first statement, and the last one
        // closed by a semicolon and a line break.
        QVERIFY(r.out.startsWith(QLatin1String("CREATE TABLE ITC_LOG_PROCESSO")));
        QVERIFY2(r.out.contains(payloadType), qPrintable(r.out));
        QVERIFY(r.out.endsWith(QLatin1String(";\n")));
    }

    void applyThenSample_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QString& kind : kinds())
            QTest::newRow(qPrintable(kind)) << kind;
    }

    // apply creates the four tables once; sample records three runs through the library, as a
    // host does; the password reaches the server from SENTINELA_SENHA and never shows.
    void applyThenSample()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        const QString database = emptyDatabase(kind, QStringLiteral("apply"));
        const QString log = logName(kind, database);
        const QProcessEnvironment env = environmentFor(kind);

        Result r = runSentinela({QStringLiteral("apply"), log}, env);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(r.out.startsWith(QLatin1String("Tabelas do log criadas em ")));
        // The second apply on the same log must succeed as well, with another sentence, so running
        // it again does no harm.
        r = runSentinela({QStringLiteral("apply"), log}, env);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("As tabelas do log já existem em ")), qPrintable(r.out));

        // Two rounds of three runs make the six runs counted below.
        r = runSentinela({QStringLiteral("sample"), log, QStringLiteral("--repeat"), QStringLiteral("2")}, env);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.err, QString());
        QVERIFY(r.out.contains(QStringLiteral("Importação de pedidos")));
        const QString password = env.value(QStringLiteral("SENTINELA_SENHA"));
        // An empty string is contained in any string, so without this guard the check would fail
        // for a kind that uses no password.
        if (!password.isEmpty())
            QVERIFY(!r.out.contains(password));

        // The kind is part of the name, so the rows do not share a connection.
        const QString connection = QStringLiteral("apply-") + kind;
        {
            // The inner block destroys the query and the handle before dropConnection is called
            // after it; Qt complains when a connection is removed while one of them is alive.
            QSqlDatabase db = openDirect(kind, database, connection);
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("select STATUS, count(*) from ITC_LOG_PROCESSO group by STATUS order by 1")));
            QStringList statuses;
            // trimmed() removes the blanks that a fixed-width column would add, so the same
            // expected list serves for all the databases.
            while (q.next())
                statuses << q.value(0).toString().trimmed() + QLatin1Char('=') + q.value(1).toString();
            // Each round leaves one run in each of the states A, C and E, so --repeat 2 gives two
            // of each.
            QCOMPARE(statuses, (QStringList{QStringLiteral("A=2"), QStringLiteral("C=2"), QStringLiteral("E=2")}));
            QVERIFY(q.exec(QStringLiteral("select count(*) from ITC_LOG_SQL")));
            QVERIFY(q.next());
            // One SQL record per round, and below likewise one XML record per round: 2 rounds, 2
            // rows.
            QCOMPARE(q.value(0).toInt(), 2);
            QVERIFY(q.exec(QStringLiteral("select count(*) from ITC_LOG_XML")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 2);
        }
        Sentinela::Test::dropConnection(connection);
    }

    void failuresAreOneLineWithExitOne_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("sqlite file missing") << "sqlite" << "o arquivo do log não existe";
        // "sqlite-empty" is a name of this test alone; it chooses the fixture below and is turned
        // into "sqlite" for the log name.
        QTest::newRow("sqlite without the tables") << "sqlite-empty" << "não tem as tabelas do log";
        QTest::newRow("firebird, wrong password") << "firebird" << "não foi possível abrir o log";
        QTest::newRow("postgresql, wrong password") << "postgresql" << "não foi possível abrir o log";
    }

    void failuresAreOneLineWithExitOne()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        SENTINELA_REQUIRE_SERVER(kind);
        QProcessEnvironment env = environmentFor(kind);
        QString log;
        if (kind == QLatin1String("sqlite")) {
            log = logName(kind, m_dir.filePath(QStringLiteral("missing.db")));
        } else if (kind == QLatin1String("sqlite-empty")) {
            const QString path = m_dir.filePath(QStringLiteral("empty.db"));
            { Sentinela::Test::openSqlite(path, QStringLiteral("empty"), false); }
            // The braces around the opening have already released the handle, so the name can be
            // dropped; what stays on disk is a database without the log tables.
            Sentinela::Test::dropConnection(QStringLiteral("empty"));
            log = logName(QStringLiteral("sqlite"), path);
        } else {
            log = logName(kind, emptyDatabase(kind, QStringLiteral("denied")));
            // Changes just the copy handed to the command. The database was created before with
            // the right credentials, so the refused login is the only thing that can fail.
            env.insert(QStringLiteral("SENTINELA_SENHA"), QStringLiteral("not-the-password"));
        }
        // The limit is valid, so the command gets past its argument checks and status 1 can come
        // only from the log. purge also expects the log to exist, where apply would create it.
        const Result r = runSentinela({QStringLiteral("purge"), log, QStringLiteral("--older-than"), QStringLiteral("1")}, env);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith(QLatin1String("sentinela purge: ")) && r.err.contains(reason), qPrintable(r.err));
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        // SQLite by default creates a file that it is asked to open, so a mistyped path could
        // leave an empty database behind.
        if (kind == QLatin1String("sqlite"))
            QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("missing.db"))));  // not created by a reader
    }

    void failuresSayWhatToDo_data()
    {
        // Each row names a fixture to prepare, the command to run on it, a text that the message
        // must have and one that it must not have.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("notThis");  // the driver's or the system's English, or advice that fails
        QTest::newRow("postgresql, no password") << "postgresql" << "no password" << "purge" << "SENTINELA_SENHA"
                                                 << "fe_sendauth";
        QTest::newRow("postgresql, the test script's variable") << "postgresql" << "no password" << "export"
                                                                << "SENTINELA_PG_PASSWORD" << "no password supplied";
        QTest::newRow("postgresql, wrong password") << "postgresql" << "wrong password" << "purge"
                                                    << "recusou a senha" << "password authentication failed";
        QTest::newRow("firebird, no such file") << "firebird" << "no such file" << "purge" << "não existe"
                                                << "No such file or directory";
        // apply may create the file but not the folder around it, so the message has to speak of
        // the folder.
        QTest::newRow("apply into a missing folder") << "sqlite" << "missing folder" << "apply" << "a pasta"
                                                     << "unable to open database file";
        QTest::newRow("apply onto a file that is no database") << "sqlite" << "text file" << "apply"
                                                               << "não é um banco SQLite" << "file is not a database";
        // Here the forbidden text is the command's own advice: apply on this file fails too, as
        // the row above shows.
        QTest::newRow("export of a file that is no database") << "sqlite" << "text file" << "export"
                                                              << "não é um banco SQLite" << "sentinela apply";
    }

    // A failure the user can fix says how, in the command's words: no English of a driver or of
    // the system inside its sentence, no advice that fails in turn.
    void failuresSayWhatToDo()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fixture);
        QFETCH(QString, command);
        QFETCH(QString, says);
        QFETCH(QString, notThis);
        SENTINELA_REQUIRE_SERVER(kind);
        QProcessEnvironment env = environmentFor(kind);
        QString log;
        if (fixture == QLatin1String("no password")) {
            env.remove(QStringLiteral("SENTINELA_SENHA"));
            // The password is present, but under the variable that the test server uses, which the
            // command does not read as its own. One row expects the message to name that variable.
            env.insert(QStringLiteral("SENTINELA_PG_PASSWORD"), PostgresServer::password());
            log = logName(kind, emptyDatabase(kind, QStringLiteral("nopassword")));
        } else if (fixture == QLatin1String("wrong password")) {
            env.insert(QStringLiteral("SENTINELA_SENHA"), QStringLiteral("not-the-password"));
            log = logName(kind, emptyDatabase(kind, QStringLiteral("wrong")));
        } else if (fixture == QLatin1String("no such file")) {
            // The folder does not exist, so the server itself has to answer that there is no such
            // file.
            log = logName(kind, QStringLiteral("/nenhuma/pasta/log.fdb"));
        } else if (fixture == QLatin1String("missing folder")) {
            log = logName(kind, m_dir.filePath(QStringLiteral("nodir/log.db")));
        } else {
            // The command is part of the file name, so the apply and export rows each write a file
            // of their own.
            const QString path = m_dir.filePath(QStringLiteral("text-%1.txt").arg(command));
            QFile text(path);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("uma linha de texto, não um banco\n");
            log = logName(kind, path);
        }
        QStringList arguments{command, log};
        // Without a limit purge would stop at its arguments with status 2 and never reach the log.
        if (command == QLatin1String("purge"))
            arguments << QStringLiteral("--older-than") << QStringLiteral("1");
        const Result r = runSentinela(arguments, env);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        // Case is ignored, so a change of capitals in a driver's message cannot hide it from this
        // check.
        QVERIFY2(!r.err.contains(notThis, Qt::CaseInsensitive), qPrintable(r.err));
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        if (fixture == QLatin1String("missing folder"))
            QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("nodir"))));
    }

    // On a terminal, purge --verbose writes each batch's line on a line of its own: not run on
    // from the progress line that the same terminal shows (script(1) gives the command one).
    void purgeVerboseLinesStandApart()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
            QSKIP("script(1) is not installed");
        LogBuilder log(QStringLiteral("sqlite"), QStringLiteral("verbose"), m_dir.path());
        QVERIFY(log.ok());
        // Far older than the 30 days given to purge, so the four runs below are all due for
        // removal.
        const QDateTime old = QDateTime::currentDateTime().addDays(-400);
        // Four runs of three occurrences give 12 old occurrences; with --batch 3 they cannot all
        // go in one batch.
        for (int run = 1; run <= 4; ++run) {
            QVERIFY(log.run(run, old.addSecs(run * 60)));
            QVERIFY(log.occurrences(run, 1, 3, old.addSecs(run * 60)));
        }
        QVERIFY(log.run(5, QDateTime::currentDateTime()));  // the highest number stays
        const QString line = QStringLiteral("%1 purge %2 --older-than 30 --batch 3 --no-pause --verbose")
                                 .arg(QStringLiteral(SENTINELA_COMMAND), log.name());
        QProcess terminal;
        // script takes the whole command as one string after -c. With -e it returns the command's
        // own exit status, which the check below depends on; -q drops its banners, and /dev/null
        // receives the recording.
        terminal.start(QStringLiteral("script"), {QStringLiteral("-qec"), line, QStringLiteral("/dev/null")});
        QVERIFY(terminal.waitForFinished(60000));
        QCOMPARE(terminal.exitCode(), 0);
        const QString shown = QString::fromUtf8(terminal.readAllStandardOutput());
        int batches = 0;
        for (QString written : shown.split(QLatin1Char('\n'))) {
            // What stays on the screen of a line: the text after its last carriage return (the
            // terminal ends each line with one of its own).
            if (written.endsWith(QLatin1Char('\r')))
                written.chop(1);
            // With no carriage return lastIndexOf gives -1, so mid(0) keeps the whole text. For
            // "progress\r10:20:30.123 lote 2: ..." the part from 10:20:30 on is what remains
            // visible.
            const QString seen = written.mid(written.lastIndexOf(QLatin1Char('\r')) + 1);
            if (seen.contains(QLatin1String(" lote "))) {
                ++batches;
                // The anchor at the start does the work: a batch line written after a progress
                // text on the same line would not begin with its time.
                QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d+ lote \\d+: ")).match(seen).hasMatch(),
                         qPrintable(seen));
            }
        }
        // Without this count the test would pass when no batch line was found at all.
        QVERIFY2(batches >= 2, qPrintable(shown));
    }
};

// Makes a main() with a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestSentinela)
#include "test_sentinela.moc"
