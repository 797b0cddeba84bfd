// A test program drops the databases it made on the shared test servers when it exits, also
// when a check failed and a connection to them is still open; a database that was there before
// (another program's, of the same name) stays.

#include "TestDatabases.h"

#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace Sentinela::Test;

// Runs the database-making program as a child process and checks from outside what is left on the
// server after it ends. Each row picks a server kind, whether the child's last check fails, and
// whether this program made a database of that name first. The child writes the identifier it got
// to a file in the temporary folder, and exists() looks that identifier up, so the database must
// remain exactly when it was there beforehand.
class TestCreatedDatabases : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // On Firebird the identifier is a file path, so the file system answers; on PostgreSQL it is a
    // name that has to be looked up in the server's catalog.
    static bool exists(const QString& kind, const QString& database)
    {
        if (kind == QLatin1String("firebird"))
            return QFileInfo::exists(database);
        const QString connection = QStringLiteral("exists-") + QUuid::createUuid().toString(QUuid::Id128);
        bool found = false;
        {
            // Connects to the "postgres" database, since the one asked about may be gone. The
            // inner block ends the handle and the query before dropConnection, which needs every
            // copy out of scope.
            QSqlDatabase db = PostgresServer::open(QStringLiteral("postgres"), connection);
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select 1 from pg_database where datname = ?"));
            q.addBindValue(database);
            found = q.exec() && q.next();
        }
        dropConnection(connection);
        return found;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void dropsItsOwnAtExit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("existedBefore");
        for (const char* kind : {"firebird", "postgresql"}) {
            QTest::addRow("%s, passes", kind) << QString::fromLatin1(kind) << false << false;
            QTest::addRow("%s, a check fails", kind) << QString::fromLatin1(kind) << true << false;
            QTest::addRow("%s, another program's", kind) << QString::fromLatin1(kind) << false << true;
        }
    }

    void dropsItsOwnAtExit()
    {
        QFETCH(QString, kind);
        QFETCH(bool, fails);
        QFETCH(bool, existedBefore);
        SENTINELA_REQUIRE_SERVER(kind);
        const bool firebird = kind == QLatin1String("firebird");
        // Twelve hex digits of a new UUID keep the name apart from other runs; the stem also names
        // the child's output file.
        const QString stem = QStringLiteral("gone_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        const QString name = firebird ? stem + QStringLiteral(".fdb") : stem;
        if (existedBefore)  // this program's: dropped when it exits
            QVERIFY(!(firebird ? FirebirdServer::createDatabase(name) : PostgresServer::createDatabase(name)).isEmpty());

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SENTINELA_MAKE_KIND"), kind);
        environment.insert(QStringLiteral("SENTINELA_MAKE_NAME"), name);
        environment.insert(QStringLiteral("SENTINELA_MAKE_FAIL"), fails ? QStringLiteral("1") : QStringLiteral("0"));
        environment.insert(QStringLiteral("SENTINELA_MAKE_OUT"), m_dir.filePath(stem));
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(SENTINELA_MAKE_DATABASE), {});
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // Qt Test's exit code is the number of failed tests, so the child's single failing test
        // gives 1.
        QCOMPARE(child.exitCode(), fails ? 1 : 0);

        QFile out(m_dir.filePath(stem));
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QString database = QString::fromUtf8(out.readAll());
        // An empty identifier would make exists() answer false and pass the rows that expect the
        // database gone.
        QVERIFY(!database.isEmpty());
        QVERIFY2(exists(kind, database) == existedBefore, qPrintable(database));
    }
};

QTEST_GUILESS_MAIN(TestCreatedDatabases)
#include "test_createddatabases.moc"
