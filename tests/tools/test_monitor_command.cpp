// `sentinela monitor` as a user runs it without a display (drawn off screen, saved as a picture):
// the log of each kind opened, the sample runs only where asked for or into a log it has just
// made, the settings document in the user's configuration folder, and nothing written before
// everything the command can refuse has been looked at.

#include "LogBuilder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace ToolsTest;

namespace {

// Runs the monitor command as a child process without a display and judges what it leaves behind:
// exit code, standard error, picture, settings document and the rows of the log. A test first
// prepares a database and, where nothing may change, takes a digest of the file; it then runs the
// command and looks again. The digest of a file that cannot be read is empty, so comparing before
// and after also notices a file that appeared or vanished. Test connections to a database that
// must stay untouched are closed before the command starts.
QByteArray digestOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The document beside the programs, where the library keeps the hosts' one.
QString besideThePrograms()
{
    // The folder comes from the path of the command built into the test: "/build/bin/sentinela"
    // gives "/build/bin/Configuracoes/ConfigSentinela.monitor".
    return QFileInfo(QStringLiteral(SENTINELA_COMMAND)).absolutePath() + QStringLiteral("/Configuracoes/ConfigSentinela.monitor");
}

}  // namespace

// One object serves all slots and rows, so the temporary folder is shared and the names in it
// carry the kind or the row's tag where rows must not meet.
class TestMonitorCommand : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Off screen, with a configuration folder of the test's own.
    QProcessEnvironment environment(const QString& kind, const QString& configHome) const
    {
        // Starts from what the kind needs and then overrides. Without XDG_CONFIG_HOME the command
        // would write into the configuration of whoever runs the tests.
        QProcessEnvironment env = environmentFor(kind);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        // With both display variables gone, a run that needed a real screen fails here even on a
        // developer's desktop.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }

    // mkpath succeeds on a folder that exists, so the same name gives the same folder; the rows of
    // samples() share theirs in this way.
    QString folder(const QString& name) const
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(path);
        return path;
    }

private slots:
    void kinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("tipo");  // the kind as the settings document stores it
        QTest::newRow("sqlite") << "sqlite" << "SQLite";
        QTest::newRow("firebird") << "firebird" << "Firebird";
        QTest::newRow("postgresql") << "postgresql" << "PostgreSQL";
    }

    // A log that exists is opened as it is: no run is added to it, the window is drawn with it,
    // and its settings go to the user's configuration folder, never beside the programs.
    void kinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, tipo);
        SENTINELA_REQUIRE_SERVER(kind);
        LogBuilder log(kind, QStringLiteral("monitor"), m_dir.path());
        QVERIFY(log.ok());
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(log.run(1, now.addSecs(-60), QStringLiteral("C"), QStringLiteral("PRODUCAO.EXE")));
        QVERIFY(log.occurrence(1, 1, now.addSecs(-60)));
        const QString configHome = folder(QStringLiteral("config-") + kind);
        const QString picture = m_dir.filePath(QStringLiteral("monitor-%1.png").arg(kind));
        // Taken before the run and compared at the end. It is empty when there is no such
        // document, so creating one is caught as well as changing one.
        const QByteArray beside = digestOf(besideThePrograms());

        const Result r = runSentinela({QStringLiteral("monitor"), log.name(), QStringLiteral("--screenshot"), picture},
                                      environment(kind, configHome), 90000);
        QVERIFY2(r.exitCode == 0 && !r.crashed, qPrintable(r.err));
        QVERIFY2(!r.err.contains(QStringLiteral("ainda não abre")), qPrintable(r.err));
        // Still the one run put in above. Sample runs would show here: they come in threes, as
        // samples_data counts them.
        QCOMPARE(log.count(QStringLiteral("select count(*) from ITC_LOG_PROCESSO")), 1);
        QCOMPARE(log.count(QStringLiteral("select count(*) from ITC_LOG_OCORRENCIA")), 1);
        // An image that is missing or cannot be read has size 0 by 0, so this also checks that the
        // picture was written.
        QCOMPARE(QImage(picture).size(), QSize(1280, 720));

        QFile document(configHome + QStringLiteral("/sentinela/ConfigSentinela.monitor"));
        QVERIFY2(document.open(QIODevice::ReadOnly), qPrintable(document.fileName()));
        // Looking for the whole element, closing tag included, rules out a longer value that
        // merely starts with the kind.
        QVERIFY2(document.readAll().contains("<Tipo>" + tipo.toLatin1() + "</Tipo>"), qPrintable(tipo));
        QCOMPARE(digestOf(besideThePrograms()), beside);
    }

    void samples_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QStringList>("options");
        // The samples are three runs: 1 + 3 = 4 in an existing log where they are asked for, 0 + 3
        // = 3 in a new file, and 0 where they are declined.
        QTest::addColumn<int>("runs");  // in the log afterwards
        QTest::newRow("existing log") << true << QStringList{} << 1;
        QTest::newRow("existing log, asked for") << true << QStringList{QStringLiteral("--sample")} << 4;
        QTest::newRow("new file") << false << QStringList{} << 3;
        QTest::newRow("new file, none asked for") << false << QStringList{QStringLiteral("--no-sample")} << 0;
    }

    // Sample runs go only where asked for, or into the SQLite file the command has just made.
    void samples()
    {
        QFETCH(bool, existing);
        QFETCH(QStringList, options);
        QFETCH(int, runs);
        // Makes the row's name usable in a file name. "new file, none asked for" becomes
        // "new_file,_none_asked_for", is cut to 20 characters below and loses its comma:
        // "novo-new_file__none_asked.db". The cut must leave the rows that make a new file
        // distinct.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        // Filled only in the rows with an existing log, yet declared out here so that the log
        // outlives the command's run.
        std::unique_ptr<LogBuilder> log;
        QString path = m_dir.filePath(QStringLiteral("novo-%1.db").arg(tag.left(20).replace(QLatin1Char(','), QLatin1Char('_'))));
        if (existing) {
            log = std::make_unique<LogBuilder>(QStringLiteral("sqlite"), QStringLiteral("samples"), m_dir.path());
            QVERIFY(log->ok());
            QVERIFY(log->run(1, QDateTime::currentDateTime().addSecs(-30)));
            path = log->database();
        }
        // A file left at this path would be taken for an existing log, and the row would then test
        // the other case.
        QVERIFY(existing || !QFile::exists(path));
        const Result r = runSentinela(QStringList{QStringLiteral("monitor"), QStringLiteral("sqlite:") + path,
                                                  QStringLiteral("--screenshot"), m_dir.filePath(QStringLiteral("s.png"))} +
                                          options,
                                      environment(QStringLiteral("sqlite"), folder(QStringLiteral("config-samples"))), 90000);
        QVERIFY2(r.exitCode == 0 && !r.crashed, qPrintable(r.err));
        {
            // The last argument is false so that the helper does not create the tables: a log the
            // command failed to build makes the count fail instead of giving 0.
            QSqlDatabase db = Sentinela::Test::openSqlite(path, QStringLiteral("samples-check"), false);
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("select count(*) from ITC_LOG_PROCESSO")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), runs);
        }
        // The query and the database handle end with the block above, because Qt wants no user of
        // a connection left when it is removed.
        Sentinela::Test::dropConnection(QStringLiteral("samples-check"));
    }

    // The reason is a fragment of standard error, distinct enough to show that the command stopped
    // at the intended check and not at an earlier one.
    void refusesBeforeWriting_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("reason");
        QTest::newRow("postgresql, no log tables") << "postgresql" << "no tables" << "sentinela apply";
        QTest::newRow("firebird, no log tables") << "firebird" << "no tables" << "sentinela apply";
        QTest::newRow("sqlite, some of the tables") << "sqlite" << "some tables" << "parte das tabelas";
        QTest::newRow("sqlite, document under a file") << "sqlite" << "document under a file" << "não é uma pasta";
        QTest::newRow("sqlite, picture under a file") << "sqlite" << "picture under a file" << "não é uma pasta";
        QTest::newRow("sqlite, not a database") << "sqlite" << "not a database" << "não é um banco SQLite";
    }

    // What the command refuses, it refuses before it writes into the log, or the document.
    void refusesBeforeWriting()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fixture);
        QFETCH(QString, reason);
        SENTINELA_REQUIRE_SERVER(kind);
        // Each run of other characters becomes one underscore: "postgresql, no log tables" gives
        // "postgresql_no_log_tables". The result names the folder, files, connection and server
        // database of the row, so it must be unique among the rows.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("_"));
        const QString configHome = folder(QStringLiteral("refuse-") + tag);
        const QString aFile = m_dir.filePath(tag + QStringLiteral(".txt"));
        {
            // The block closes the file, so its text is on disk before the command reads it. It
            // serves both as the file that is no database and as a path component that cannot be a
            // folder.
            QFile text(aFile);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("não é um banco\n");
        }
        QString name;
        QString sqlitePath;
        QStringList options{QStringLiteral("--screenshot"), m_dir.filePath(tag + QStringLiteral(".png"))};
        QSqlDatabase db;
        const QString connection = QStringLiteral("refuse-") + tag;
        // A new server database has no log tables. The test keeps its own connection to it in
        // order to look inside after the command has gone.
        if (fixture == QLatin1String("no tables")) {
            const QString database = kind == QLatin1String("firebird")
                                         ? Sentinela::Test::FirebirdServer::createDatabase(tag + QStringLiteral(".fdb"))
                                         : Sentinela::Test::PostgresServer::createDatabase(tag.toLower());
            name = logName(kind, database);
            db = kind == QLatin1String("firebird") ? Sentinela::Test::FirebirdServer::open(database, connection)
                                                   : Sentinela::Test::PostgresServer::open(database, connection);
        } else if (fixture == QLatin1String("not a database")) {
            sqlitePath = aFile;
            name = QStringLiteral("sqlite:") + aFile;
        } else {
            sqlitePath = m_dir.filePath(tag + QStringLiteral(".db"));
            // The flag asks the helper for the log's tables. "some tables" goes without them and
            // makes a single one by hand; the other fixtures need a whole log, so that the bad
            // path is the only thing to refuse.
            db = Sentinela::Test::openSqlite(sqlitePath, connection, fixture != QLatin1String("some tables"));
            QSqlQuery q(db);
            if (fixture == QLatin1String("some tables"))
                QVERIFY(q.exec(QStringLiteral("create table ITC_LOG_PROCESSO (PROCESSO integer)")));
            else
                QVERIFY(q.exec(QStringLiteral("insert into ITC_LOG_PROCESSO (PROCESSO, MODULO, CONFIGURACAO, DESCRICAO, "
                                              "INICIO, STATUS) values (1, 'M', 'C', 'D', '2026-01-01 10:00:00', 'C')")));
            name = QStringLiteral("sqlite:") + sqlitePath;
            // The document's path is added to the options, while the picture's path replaces them,
            // because the screenshot option is already there with a path that works.
            if (fixture == QLatin1String("document under a file"))
                options << QStringLiteral("--config") << aFile + QStringLiteral("/sub/ConfigSentinela.monitor");
            else if (fixture == QLatin1String("picture under a file"))
                options = QStringList{QStringLiteral("--screenshot"), aFile + QStringLiteral("/monitor.png")};
        }
        // Closed before the digest and the run, so that SQLite has finished with the file and no
        // lock of the test's stands in the command's way.
        db.close();
        const QByteArray before = sqlitePath.isEmpty() ? QByteArray() : digestOf(sqlitePath);

        const Result r = runSentinela(QStringList{QStringLiteral("monitor"), name} + options, environment(kind, configHome), 90000);
        // An exact 1 rather than any failure: the command must refuse in its own orderly way.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(reason), qPrintable(r.err));
        QVERIFY2(!r.err.contains(QLatin1String("No such file")), qPrintable(r.err));
        // The default place of the document. It must stay empty also in the row that names another
        // place with --config.
        QVERIFY(!QFile::exists(configHome + QStringLiteral("/sentinela/ConfigSentinela.monitor")));
        if (!sqlitePath.isEmpty()) {
            // Equal digests mean the file is the same byte for byte, a stronger proof than
            // counting the runs again.
            QCOMPARE(digestOf(sqlitePath), before);
        } else {
            // The handle keeps its settings through close(), so it opens the same database once
            // more, now with whatever the command may have left.
            db.open();
            QVERIFY(db.isOpen());
            // Case is ignored because PostgreSQL folds unquoted names to lower case and Firebird
            // to upper case.
            QVERIFY2(db.tables().filter(QStringLiteral("ITC_LOG"), Qt::CaseInsensitive).isEmpty(),
                     qPrintable(db.tables().join(QLatin1Char(' '))));
            db.close();
        }
        // Lets go of the last handle first, since a connection still in use must not be removed.
        db = QSqlDatabase();
        Sentinela::Test::dropConnection(connection);
    }

    // The window's first refresh fails (a runs' table without the columns it reads): its warning box
    // goes to the standard error, the picture is the monitor's, and the command ends.
    void windowWarningEndsTheCommand()
    {
        const QString path = m_dir.filePath(QStringLiteral("broken.db"));
        {
            QSqlDatabase db = Sentinela::Test::openSqlite(path, QStringLiteral("broken"), true);
            QSqlQuery q(db);
            // Only the runs' table is replaced, and under the same name. No table is missing, so
            // the fault shows when the window queries the columns and not when the tables are
            // looked for.
            QVERIFY(q.exec(QStringLiteral("drop table ITC_LOG_PROCESSO")));
            QVERIFY(q.exec(QStringLiteral("create table ITC_LOG_PROCESSO (PROCESSO integer, MODULO varchar(50), INICIO timestamp)")));
        }
        Sentinela::Test::dropConnection(QStringLiteral("broken"));
        const QString picture = m_dir.filePath(QStringLiteral("broken.png"));
        const Result r = runSentinela({QStringLiteral("monitor"), QStringLiteral("sqlite:") + path, QStringLiteral("--screenshot"), picture},
                                      environment(QStringLiteral("sqlite"), folder(QStringLiteral("config-broken"))), 60000);
        // Off screen nobody can press the button of a box, so one left waiting would hold the
        // command until the time limit.
        QVERIFY2(!r.crashed, "the command did not end");
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QLatin1String("a janela avisou")), qPrintable(r.err));
        // The exit code is 1 and yet the picture is there, in the monitor's size and not that of a
        // small box.
        QCOMPARE(QImage(picture).size(), QSize(1280, 720));
    }
};

// The test needs no GUI application: the windows belong to the child process, and QImage reads a
// file without one.
QTEST_GUILESS_MAIN(TestMonitorCommand)
#include "test_monitor_command.moc"
