// Hosts without Qt: the C host and the Python ctypes script of examples/ record through a
// connection the library opens from a log name, on each kind of log; what goes wrong reaches
// them as the reason; and a connection of the library's refuses what would crash a host.

#include "HostLibrary.h"
#include "TestDatabases.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <thread>

using namespace HostTest;

namespace {

// Escapes a user name for the part of a log name before the @: "a@b" becomes "a%40b", so its own @
// does not end the user early. The result is plain ASCII, so Latin-1 loses nothing.
QString percent(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The log name of a fresh log of the kind, and the password the host is given in SENTINELA_SENHA.
struct NamedLog {
    QString name;
    // Stays empty for SQLite. For the servers it is kept out of the name and reaches the host only
    // through the environment.
    QString password;
    QString kind;
    QString database;
};

NamedLog namedLog(const QString& kind, const QString& folder)
{
    using namespace Sentinela::Test;
    // Name and password start empty and are filled in below by kind; the database is whatever
    // createLog returned, and openLog later uses it to open the same log.
    NamedLog log{{}, {}, kind, createLog(kind, folder, u"semqt"_qs)};
    if (kind == u"sqlite"_qs) {
        log.name = u"sqlite:"_qs + log.database;
    } else if (kind == u"postgresql"_qs) {
        log.name = u"postgresql://%1@%2:%3/%4"_qs.arg(percent(PostgresServer::user()), PostgresServer::host())
                       .arg(PostgresServer::port())
                       .arg(log.database);
        log.password = PostgresServer::password();
    } else {
        // A database given as /tmp/a.fdb ends the name in ///tmp/a.fdb: the pattern's slash, the
        // one added here and the path's own. One without a leading slash gets the pattern's slash
        // alone.
        log.name = u"firebird://%1@%2:%3/%4"_qs.arg(percent(FirebirdServer::user()), FirebirdServer::host())
                       .arg(FirebirdServer::port())
                       .arg(log.database.startsWith(u'/') ? u'/' + log.database : log.database);
        log.password = FirebirdServer::password();
    }
    return log;
}

struct Ran {
    // Stays -1 when the host could not be started or was killed at the time limit, and is -2 when
    // it crashed, so neither can pass for an exit code the tests expect.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs one host to its end as a separate process, with log name and description as arguments. Any
// host other than "c" is taken to be the Python script.
Ran runHost(const QString& host, const QString& logName, const QString& password, const QString& description)
{
    QProcess process;
    // Starts from the test's own environment, because the one set on the process replaces the
    // inherited one entirely.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"SENTINELA_SENHA"_qs, password);
    env.insert(u"SENTINELA_BIBLIOTECA"_qs, QString::fromUtf8(SENTINELA_LIBRARY_PATH));
#ifdef SENTINELA_ASAN_RUNTIME
    // The Python interpreter is started without the sanitizer's runtime, which has to be in the
    // process before a library built with it is loaded.
    if (host != u"c"_qs) {
        // With the C++ runtime, whose exceptions the sanitizer's runtime intercepts.
        env.insert(u"LD_PRELOAD"_qs, QString::fromUtf8(SENTINELA_ASAN_RUNTIME) + u":libstdc++.so.6"_qs);
        // The interpreter's own allocations, kept until exit, are no leak of the library's.
        env.insert(u"ASAN_OPTIONS"_qs, u"detect_leaks=0:intercept_tls_get_addr=0"_qs);
    }
#endif
    process.setProcessEnvironment(env);
    if (host == u"c"_qs)
        process.start(QString::fromUtf8(SENTINELA_C_HOST), {logName, description});
    else
        process.start(QString::fromUtf8(PYTHON), {QString::fromUtf8(SENTINELA_PYTHON_HOST), logName, description});
    Ran ran;
    // Two minutes at most. The second wait collects the killed process, so that it is not still
    // running when the QProcess is destroyed.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        ran.err = u"did not end"_qs;
        return ran;
    }
    // The exit code means nothing after a crash, hence the separate value.
    ran.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    ran.out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    ran.err = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return ran;
}

// Opens the log through the test's own Qt connection, so that what a host wrote is read back
// without the library under test.
QSqlDatabase openLog(const NamedLog& log, const QString& connectionName)
{
    using namespace Sentinela::Test;
    if (log.kind == u"postgresql"_qs)
        return PostgresServer::open(log.database, connectionName);
    if (log.kind == u"firebird"_qs)
        return FirebirdServer::open(log.database, connectionName);
    return openSqlite(log.database, connectionName, false);
}

}  // namespace

// Two data-driven tests run the hosts as processes and judge them by exit code, output and what
// the log then holds. The third calls the library's functions inside this process, on the copy
// that initTestCase loads.
class TestHostsWithoutQt : public QObject {
    Q_OBJECT

private slots:
    // When this fails Qt Test runs none of the tests, so they can use lib() without checking it.
    void initTestCase() { QVERIFY2(lib().load(), dlerror()); }

    void recordsARun_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("kind");
        for (const char* host : {"c", "python"})
            for (const char* kind : {"sqlite", "postgresql", "firebird"})
                QTest::addRow("%s on %s", host, kind) << QString::fromLatin1(host) << QString::fromLatin1(kind);
    }
    void recordsARun()
    {
        QFETCH(QString, host);
        QFETCH(QString, kind);
        if ((kind == u"postgresql"_qs && !Sentinela::Test::PostgresServer::available()) ||
            (kind == u"firebird"_qs && !Sentinela::Test::FirebirdServer::available()))
            QSKIP("no test server of this kind (source /work/srv/env.sh)");
        QTemporaryDir dir;
        const NamedLog log = namedLog(kind, dir.path());
        // The accents and the emoji, a surrogate pair in UTF-16 and four bytes in UTF-8, make a
        // wrong conversion anywhere between the argument and the database show in the comparison
        // below.
        const QString description = u"Pedidos de %1 em %2: ação 🚚"_qs.arg(host, kind);
        const Ran ran = runHost(host, log.name, log.password, description);
        QVERIFY2(ran.exitCode == 0, qPrintable(ran.err));
        bool isNumber = false;
        // The host must print the process number and nothing else: empty output or any extra text
        // leaves isNumber false.
        const int processo = ran.out.toInt(&isNumber);
        QVERIFY2(isNumber && processo > 0, qPrintable(ran.out));
        {
            // The inner block ends the query and the connection object before the connection is
            // dropped by name, as Qt wants none in use by then.
            QSqlDatabase db = openLog(log, u"leitura"_qs);
            QSqlQuery q(db);
            // Asking for a filled FIM means that a run the host began but never ended gives no row
            // and fails the test.
            q.prepare(u"select p.MODULO, p.STATUS, o.DESCRICAO from ITC_LOG_PROCESSO p join ITC_LOG_OCORRENCIA o "
                      u"on o.PROCESSO = p.PROCESSO where p.PROCESSO = ? and p.FIM is not null"_qs);
            q.addBindValue(processo);
            QVERIFY(q.exec());
            QVERIFY(q.next());
            // Trimmed because a fixed-width column comes back padded with blanks. The description
            // further down is compared exactly.
            QCOMPARE(q.value(0).toString().trimmed(), host == u"c"_qs ? u"C_HOST"_qs : u"PY_HOST"_qs);
            QCOMPARE(q.value(1).toString().trimmed(), u"C"_qs);
            QCOMPARE(q.value(2).toString(), description);
            // A second row would mean that the host recorded more than one occurrence.
            QVERIFY(!q.next());
        }
        Sentinela::Test::dropConnection(u"leitura"_qs);
    }

    // Each failure stops the host with the library's reason on its error output.
    void failuresReachTheHost_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("logName");  // %1: a folder of the test's
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reason");
        for (const char* host : {"c", "python"}) {
            const QString h = QString::fromLatin1(host);
            QTest::addRow("%s, unknown kind", host) << h << u"mysql://servidor/banco"_qs << QString()
                                                    << u"tipo de banco desconhecido"_qs;
            // Nothing creates nada.db, whereas vazio.db in the next row is made by the test with
            // one unrelated table.
            QTest::addRow("%s, no such SQLite file", host) << h << u"sqlite:%1/nada.db"_qs << QString()
                                                           << u"não existe"_qs;
            QTest::addRow("%s, database without the log tables", host) << h << u"sqlite:%1/vazio.db"_qs << QString()
                                                                      << u"não tem as tabelas do log"_qs;
            // This row's place markers are filled here, while the SQLite rows keep %1 until the
            // test has its folder.
            QTest::addRow("%s, wrong password", host)
                << h << u"postgresql://%1@%2:%3/postgres"_qs.arg(percent(Sentinela::Test::PostgresServer::user()),
                                                                Sentinela::Test::PostgresServer::host())
                            .arg(Sentinela::Test::PostgresServer::port())
                << u"não é esta"_qs << u"não foi possível abrir o log"_qs;
        }
    }
    void failuresReachTheHost()
    {
        QFETCH(QString, host);
        QFETCH(QString, logName);
        QFETCH(QString, password);
        QFETCH(QString, reason);
        if (logName.startsWith(u"postgresql"_qs) && !Sentinela::Test::PostgresServer::available())
            QSKIP("no PostgreSQL test server (source /work/srv/env.sh)");
        QTemporaryDir dir;
        {
            QSqlDatabase empty = Sentinela::Test::openSqlite(dir.filePath(u"vazio.db"_qs), u"vazio"_qs, false);
            // SQLite writes nothing to a new file until something is stored, so the table makes
            // this a real database that lacks only the log's tables.
            QVERIFY(QSqlQuery(empty).exec(u"create table OUTRA (A integer)"_qs));
        }
        Sentinela::Test::dropConnection(u"vazio"_qs);
        // Only names that still hold %1 get the folder, as arg() warns when there is no marker to
        // replace.
        const Ran ran = runHost(host, logName.contains(u"%1"_qs) ? logName.arg(dir.path()) : logName, password, u"falha"_qs);
        // Exactly 1 is the host's own orderly refusal; a crash (-2) or a time-out (-1) fails here.
        QCOMPARE(ran.exitCode, 1);
        QVERIFY2(ran.err.contains(reason), qPrintable(ran.err));
    }

    // A connection of the library's: used after it was closed, from another thread, or closed
    // twice, each call refuses with the reason; the host's own QSqlDatabase is not closed by
    // SentinelaFechaConexao.
    void ownedConnectionRefusesMisuse()
    {
        QTemporaryDir dir;
        const NamedLog log = namedLog(u"sqlite"_qs, dir.path());
        // The types come from the header's declarations and the addresses from the loaded library,
        // so the test does not link to these functions.
        decltype(&::SentinelaAbreConexao) open = nullptr;
        decltype(&::SentinelaFechaConexao) close = nullptr;
        QVERIFY(lib().loader.resolve(open, "SentinelaAbreConexao") && lib().loader.resolve(close, "SentinelaFechaConexao"));
        QVERIFY(!open(nullptr, nullptr));
        QVERIFY(!lib().lastError().isEmpty());

        SentinelaConexao* conexao = open(Text(log.name), nullptr);
        QVERIFY2(conexao, qPrintable(lib().lastError()));
        // A valid process number, so that the refusals below can only be about the connection.
        int32_t processo = lib().IncluiProcesso(conexao, Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs));
        QVERIFY2(processo > 0, qPrintable(lib().lastError()));

        QString fromOtherThread;
        // Joined at once, so the two threads never touch the captured variables together. Each
        // reason is read right after its call, before the next call can replace it.
        std::thread([&] {
            int32_t sequencia = 1;
            lib().GravaOcorrenciaLog(conexao, processo, &sequencia, Text(u"x"_qs), Text(u"N"_qs), Text(u"S"_qs),
                                     Text(u"N"_qs));
            fromOtherThread = lib().lastError();
            close(conexao);
            fromOtherThread += u" | "_qs + lib().lastError();
        }).join();
        // Two matches, one for the refused write and one for the refused close.
        QVERIFY2(fromOtherThread.count(u"thread que a abriu"_qs) == 2, qPrintable(fromOtherThread));

        // An empty reason here shows that the close refused in the other thread had left the
        // connection open.
        close(conexao);
        QCOMPARE(lib().lastError(), QString());
        // The old pointer is passed on purpose: the library has to recognise a connection it has
        // already closed and give a reason.
        close(conexao);
        QVERIFY2(lib().lastError().contains(u"já foi fechada"_qs), qPrintable(lib().lastError()));
        lib().EncerraProcesso(conexao, processo, Text(u"C"_qs));
        QVERIFY2(lib().lastError().contains(u"já foi fechada"_qs), qPrintable(lib().lastError()));

        {
            QSqlDatabase db = openLog(log, u"propria"_qs);
            // The library also takes the address of a host's QSqlDatabase as a connection, but
            // closing that one is left to the host.
            close(reinterpret_cast<SentinelaConexao*>(&db));
            QVERIFY(!lib().lastError().isEmpty());
            QVERIFY(db.isOpen());
            // The process is still open, since the call on the closed connection was refused.
            // Ending it here shows that the host's connection works after the refused close.
            lib().EncerraProcesso(reinterpret_cast<SentinelaConexao*>(&db), processo, Text(u"C"_qs));
            QCOMPARE(lib().lastError(), QString());
        }
        Sentinela::Test::dropConnection(u"propria"_qs);
    }
};

// Processes and SQL drivers need only a core application, so the tests run without a display.
QTEST_GUILESS_MAIN(TestHostsWithoutQt)
#include "test_hosts_without_qt.moc"
